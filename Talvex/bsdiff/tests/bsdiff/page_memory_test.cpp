// Pages taken by size, huge pages from 2 MB on: every byte asked for is there,
// cleared, and stays when the pages grow, shrink or move, or when the system
// refuses a map.
#include <Talvex/bsdiff/PageMemory.h>

#include <framework/core/testing/SysFaults.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <vector>

using namespace talvex::detail;

namespace {

TEST(PageMemory, EveryByteAskedForStaysThroughGrowingAndShrinking)
{
	constexpr size_t MB = size_t(1) << 20;
	const struct {
		size_t size, wanted;
	} rows[] = {
		{1, 4096 * 3},          // small pages both ways
		{MB / 4 - 1, MB / 4},   // to the first huge page
		{2 * MB - 1, 2 * MB},   // a huge page whole
		{2 * MB, 5 * MB + 3},   // huge pages, grown past a whole one
		{7 * MB + 1, MB},       // shrunk into small pages
		{48 * MB, 48 * MB + 1}, // a span as large as a block's room
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(testing::Message() << row.size << " to " << row.wanted);
		EXPECT_GE(Span(row.size), row.size);
		auto* p = static_cast<unsigned char*>(MapPages(row.size));
		ASSERT_NE(p, nullptr);
		EXPECT_TRUE(std::all_of(p, p + row.size, [](unsigned char c) { return c == 0; }));
		p[row.size - 1] = 0xAB;
		for(size_t k = 0; k + 1 < row.size; k += 4096)
			p[k] = static_cast<unsigned char>(k / 4096 + 1);
		auto* q = static_cast<unsigned char*>(RemapPages(p, row.size, row.wanted));
		ASSERT_NE(q, nullptr);
		const size_t kept = std::min(row.size, row.wanted);
		bool same = true;
		for(size_t k = 0; k + 1 < kept; k += 4096)
			same = same && q[k] == static_cast<unsigned char>(k / 4096 + 1);
		EXPECT_TRUE(same);
		if(row.wanted >= row.size) {
			EXPECT_EQ(q[row.size - 1], 0xAB);
		}
		q[row.wanted - 1] = 1; // the last byte of the new size is there
		UnmapPages(q, row.wanted);
	}
}

// A request that will be written at only a few bytes stays on small pages: a
// byte written takes one page, not the huge page around it.
TEST(PageMemory, FewBytesWrittenTakeSmallPages)
{
	constexpr size_t MB = size_t(1) << 20, kPage = 4096;
	for(const size_t touched : {size_t(1), MB})
		for(const size_t size : {2 * MB, 8 * MB}) {
			SCOPED_TRACE(testing::Message() << size << " bytes, " << touched << " written");
			auto* p = static_cast<unsigned char*>(MapPages(size, touched));
			ASSERT_NE(p, nullptr);
			// The huge page that would hold the middle byte lies wholly inside the request.
			auto* middle = p + size / 2;
			*middle = 1;
			auto* hugeStart = reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(middle) & ~(2 * MB - 1));
			std::vector<unsigned char> resident(2 * MB / kPage);
			if(hugeStart >= p && hugeStart + 2 * MB <= p + size) {
				ASSERT_EQ(mincore(hugeStart, 2 * MB, resident.data()), 0);
				EXPECT_EQ(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }), 1);
			}
			EXPECT_TRUE(std::all_of(p, p + size, [](unsigned char c) { return c <= 1; }));
			UnmapPages(p, size);
		}
}

// A refused map gives null; a refused cut of the huge pages' ends or a refused
// hint still gives every byte asked for; a refused remap leaves the pages as
// they were.
TEST(PageMemory, ARefusedCallGivesNullOrPagesThatStillServe)
{
	using fw::testing::SysCall;
	using fw::testing::SysFault;
	constexpr size_t MB = size_t(1) << 20;
	const struct {
		SysCall refused;
		size_t size;
		bool mapped;
	} rows[] = {
		{SysCall::Mmap, 100, false},
		{SysCall::Mmap, 8 * MB, false},
		{SysCall::Munmap, 8 * MB, true},
		{SysCall::Madvise, 8 * MB, true},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(testing::Message() << fw::testing::SysCallName(row.refused) << ", " << row.size << " bytes");
		unsigned char* p;
		{
			SysFault fault(row.refused, 1);
			p = static_cast<unsigned char*>(MapPages(row.size));
			EXPECT_TRUE(fault.Fired());
		}
		ASSERT_EQ(p != nullptr, row.mapped);
		if(p) {
			p[0] = 1;
			p[row.size - 1] = 2;
			UnmapPages(p, row.size);
		}
	}
	auto* p = static_cast<unsigned char*>(MapPages(MB));
	ASSERT_NE(p, nullptr);
	p[0] = 7;
	p[MB - 1] = 9;
	{
		SysFault fault(SysCall::Mremap, 1);
		EXPECT_EQ(RemapPages(p, MB, 8 * MB), nullptr);
	}
	EXPECT_EQ(p[0], 7);
	EXPECT_EQ(p[MB - 1], 9);
	UnmapPages(p, MB);
}

} // namespace
