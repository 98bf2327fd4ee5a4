// The block-parallel bzip2 writer against libbz2's own file writer: the same bytes.
#include "PatchFixture.h"

#include <Talvex/bsdiff/ParallelBzip2Writer.h>

#include <gtest/gtest.h>

#include <bzlib.h>
#include <cstdio>

using namespace talvex::detail;
using patchtest::RandomBytes;
using patchtest::String;

namespace {

// What BZ2_bzWriteOpen (block size 9, default work factor), BZ2_bzWrite in
// pieces of `piece` bytes and BZ2_bzWriteClose put in a file.
String LibraryStream(const String& data, size_t piece)
{
	std::FILE* file = std::tmpfile();
	int error = BZ_OK;
	BZFILE* bz = BZ2_bzWriteOpen(&error, file, 9, 0, 0);
	for(size_t at = 0; at < data.size() && error == BZ_OK; at += piece) {
		const size_t part = std::min(piece, data.size() - at);
		BZ2_bzWrite(&error, bz, const_cast<char*>(data.data() + at), static_cast<int>(part));
	}
	BZ2_bzWriteClose(&error, bz, 0, nullptr, nullptr);
	EXPECT_EQ(error, BZ_OK);
	String stream(static_cast<size_t>(std::ftell(file)), '\0');
	std::rewind(file);
	EXPECT_EQ(std::fread(stream.data(), 1, stream.size(), file), stream.size());
	std::fclose(file);
	return stream;
}

String ParallelStream(const String& data, size_t piece, int threads)
{
	ParallelBzip2Writer writer(threads);
	String stream;
	const auto take = [&] {
		const std::vector<unsigned char> bytes = writer.Take();
		stream.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
	};
	for(size_t at = 0; at < data.size(); at += piece) {
		const size_t part = std::min(piece, data.size() - at);
		EXPECT_EQ(writer.Write(reinterpret_cast<const unsigned char*>(data.data()) + at, part), BZ_OK);
		take();
	}
	EXPECT_EQ(writer.Finish(), BZ_OK);
	take();
	return stream;
}

// No two neighbours equal: every byte takes one place in libbz2's block, so the
// length decides where the blocks end.
String NoRuns(std::mt19937& rng, size_t length)
{
	String s = RandomBytes(rng, length);
	for(size_t i = 1; i < s.size(); i++)
		if(s[i] == s[i - 1])
			s[i] = static_cast<char>(s[i] ^ 1);
	return s;
}

// Runs of every length around the shortening's bounds (4 and 255) and past them.
String Runs(std::mt19937& rng, size_t length)
{
	String s;
	while(s.size() < length) {
		const size_t run = rng() % 3 == 0 ? 250 + rng() % 270 : 1 + rng() % 8;
		s.append(run, static_cast<char>(rng() % 3));
	}
	return s.substr(0, length);
}

TEST(ParallelBzip2Writer, WritesTheBytesOfLibbz2)
{
	std::mt19937 rng(11);
	// libbz2 ends a block once its shortened form holds 899981 bytes; the byte
	// that fills it starts the next block, also when it is the last.
	constexpr size_t kBlock = 899981;
	const struct {
		const char* name;
		String data;
	} cases[] = {
		{"empty", ""},
		{"one byte", "x"},
		{"text", "hello world, hello world, hello world"},
		{"one byte short of a full block", NoRuns(rng, kBlock)},
		{"a full block and the byte that ends it", NoRuns(rng, kBlock + 1)},
		{"a full block and two more bytes", NoRuns(rng, kBlock + 2)},
		{"several blocks of random bytes", RandomBytes(rng, 3 * kBlock + 12345)},
		{"runs of many lengths", Runs(rng, 12000000)},
		{"zeros, shortened to a fiftieth", String(60000000, '\0')},
		{"a run across a block's end", NoRuns(rng, kBlock - 2) + String(700, 'r') + NoRuns(rng, 1000)},
	};
	for(const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const String expected = LibraryStream(c.data, 1 << 20);
		EXPECT_EQ(ParallelStream(c.data, 1 << 20, 4), expected);
		EXPECT_EQ(ParallelStream(c.data, 100003, 1), expected); // in order, here
	}
}

TEST(ParallelBzip2Writer, TheBytesDoNotDependOnThePiecesOfInput)
{
	std::mt19937 rng(12);
	const String data = Runs(rng, 2000000) + NoRuns(rng, 1500000);
	const String expected = LibraryStream(data, 1 << 20);
	for(size_t piece : {size_t(1), size_t(255), size_t(4099)}) {
		SCOPED_TRACE(piece);
		EXPECT_EQ(ParallelStream(data.substr(0, 600000), piece, 3), LibraryStream(data.substr(0, 600000), 7));
	}
	EXPECT_EQ(ParallelStream(data, 65536, 8), expected);
}

} // namespace
