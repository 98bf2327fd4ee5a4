// A device named as an input file is refused before anything is read from it:
// the inputs are regular files, read no further than their size, so an endless
// device neither fills the memory nor keeps the caller waiting.
#include "PatchFixture.h"

#include <Talvex/bsdiff/Patch.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace talvex;
using namespace patchtest;

namespace {

TEST(PatchInputs, AnEndlessDeviceIsRefusedAtOnce)
{
	TempFolder dir;
	WriteFile(dir / "old", "old data");
	WriteFile(dir / "new", "new data");
	ASSERT_TRUE(MakeBinaryPatch(dir / "old", dir / "new", dir / "patch")) << GetPatchError();
	WriteFile(dir / "target", "kept");
	const struct {
		bool make; // else apply
		String oldPath, newPath, device;
	} rows[] = {
		{false, "/dev/zero", "", "/dev/zero"},
		{false, "/dev/urandom", "", "/dev/urandom"},
		{true, "/dev/zero", dir / "new", "/dev/zero"},
		{true, "/dev/urandom", dir / "new", "/dev/urandom"},
		{true, dir / "old", "/dev/zero", "/dev/zero"},
		{true, dir / "old", "/dev/urandom", "/dev/urandom"},
	};
	const auto before = List(dir);
	for(const auto& row : rows) {
		SCOPED_TRACE(testing::Message() << (row.make ? "make, " : "apply, ") << row.device << " as the "
		                                << (row.oldPath == row.device ? "old" : "new") << " file");
		const auto start = std::chrono::steady_clock::now();
		const String message = InLimitedChild(size_t(1200) << 20, [&] {
			const bool done = row.make ? MakeBinaryPatch(row.oldPath, row.newPath, dir / "target")
			                           : ApplyBinaryPatch(row.oldPath, dir / "target", dir / "patch");
			return done ? String("done") : GetPatchError();
		});
		EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
		EXPECT_EQ(message, "Error opening " + row.device);
		EXPECT_EQ(ReadFile(dir / "target"), "kept");
		EXPECT_EQ(List(dir), before);
	}
}

} // namespace
