/*
 * Checks the bzip2 block finder and the parallel reader against decoding in order. FindBzip2Blocks
 * gives the bit bounds of a stream's blocks, and DecodeBzip2Block decodes any one of them on its
 * own. The first tests join those blocks back into the original data, and also check that streams
 * the finder cannot account for give no layout. ParallelBzip2Reader is built from an opened
 * Bzip2FileReader and the whole stream's bytes. It is fed a list of read lengths, and ExpectSame
 * compares its Outcome with that of the Bzip2FileReader alone, on sound streams and on ones
 * damaged by flipped bits or planted 48-bit values. Two further tests check that an output limit
 * hands reading over to the in-order reader partway through a stream, and that a BlockMemory limit
 * caps how many blocks are decoded ahead.
 */
#include "PatchFixture.h"

#include <Talvex/bsdiff/Bzip2Blocks.h>
#include <Talvex/bsdiff/Bzip2FileReader.h>
#include <Talvex/bsdiff/ParallelBzip2Reader.h>

#include <gtest/gtest.h>

#include <numeric>

using namespace patchtest;
using namespace talvex::detail;

namespace {

const unsigned char* Bytes(const String& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Lines of text with numbers, zero runs and random stretches: what a patch's
// streams hold.
String Mixed(std::mt19937& rng, size_t length)
{
	String out;
	// Each turn appends text lines, a zero run or random bytes. The last piece can overshoot, so
	// the resize below cuts the string to exactly `length`.
	while(out.size() < length) {
		switch(rng() % 3) {
		case 0:
			for(int i = 0; i < 50; i++)
				out += "line " + std::to_string(rng() % 100000) + " of some text\n";
			break;
		case 1: out += String(rng() % 20000, '\0'); break;
		case 2: out += RandomBytes(rng, rng() % 3000); break;
		}
	}
	out.resize(length);
	return out;
}

// Bit 0 is the most significant bit of byte 0, the same order Plant uses. For example, bit 10
// flips 0x20 in byte 1.
void FlipBit(String& stream, std::uint64_t bit) { stream[bit / 8] = static_cast<char>(stream[bit / 8] ^ (0x80 >> bit % 8)); }

// Writes 48 bits of `magic` at bit offset `bit`, most significant first.
void Plant(String& stream, std::uint64_t bit, std::uint64_t magic)
{
	// At k = 0, bit 47 of `magic` lands on `bit`. Bits of `magic` above 47 are ignored, and the
	// other bits of each touched byte are kept.
	for(int k = 0; k < 48; k++) {
		const std::uint64_t at = bit + static_cast<std::uint64_t>(k);
		const char mask = static_cast<char>(0x80 >> at % 8);
		stream[at / 8] = static_cast<char>((magic >> (47 - k) & 1) ? stream[at / 8] | mask : stream[at / 8] & ~mask);
	}
}

// The output length of each block of a sound stream.
std::vector<int> BlockSizes(const String& stream)
{
	// Decoding each block with no output limit and `stop` never set gives that block's output
	// size. A stream with no blocks found gives an empty vector and a recorded failure.
	const auto layout = FindBzip2Blocks(Bytes(stream), stream.size());
	std::vector<int> sizes;
	if(!layout) {
		ADD_FAILURE() << "no blocks found";
		return sizes;
	}
	std::atomic<bool> stop{false};
	for(size_t k = 0; k < layout->BlockCount(); k++)
		sizes.push_back(static_cast<int>(DecodeBzip2Block(Bytes(stream), *layout, k, SIZE_MAX, stop).size));
	return sizes;
}

struct Outcome {
	bool ok = true;
	String bytes; // what the reads delivered before the first failure
	// Set only by Parallel, from ReadsInOrder after Finish has run.
	bool inOrderAtEnd = false;
};

template <class Reader>
void ReadAll(Reader& reader, const std::vector<int>& lengths, Outcome& outcome)
{
	String buffer;
	// Stops at the first failed read, so `bytes` holds only reads that completed. The buffer is
	// zeroed before each read.
	for(int length : lengths) {
		buffer.assign(static_cast<size_t>(length), '\0');
		if(!reader.Read(reinterpret_cast<unsigned char*>(buffer.data()), length)) {
			outcome.ok = false;
			return;
		}
		outcome.bytes += buffer;
	}
}

Outcome InOrder(const String& path, const std::vector<int>& lengths)
{
	Outcome outcome;
	Bzip2FileReader file;
	if(!file.Open(path, 0))
		outcome.ok = false;
	else
		ReadAll(file, lengths, outcome);
	return outcome;
}

Outcome Parallel(const String& path, const std::vector<int>& lengths, size_t outputLimit = SIZE_MAX)
{
	Outcome outcome;
	Bzip2FileReader file;
	if(!file.Open(path, 0)) {
		outcome.ok = false;
		return outcome;
	}
	const String stream = ReadFile(path).value_or("");
	ParallelBzip2Reader reader(file, Bytes(stream), stream.size(), outputLimit, 3);
	ReadAll(reader, lengths, outcome);
	// The outcome is ok only if every read and Finish succeeded.
	outcome.ok = outcome.ok && reader.Finish();
	outcome.inOrderAtEnd = reader.ReadsInOrder();
	return outcome;
}

// The same overall result, and the same bytes as far as both got. Where reading
// in order fails on looking past a block's end, the parallel reader may deliver
// that read and fail on the next one or in Finish.
void ExpectSame(const Outcome& parallel, const Outcome& inOrder)
{
	EXPECT_EQ(parallel.ok, inOrder.ok);
	// Only the common prefix is compared, because either side may have delivered one more read
	// before failing. Full equality is required only when both succeeded.
	const size_t common = std::min(parallel.bytes.size(), inOrder.bytes.size());
	EXPECT_TRUE(parallel.bytes.compare(0, common, inOrder.bytes, 0, common) == 0) << "bytes differ";
	if(parallel.ok && inOrder.ok) {
		EXPECT_TRUE(parallel.bytes == inOrder.bytes) << parallel.bytes.size() << " bytes against " << inOrder.bytes.size();
	}
}

// Reads of random lengths, up to `total` bytes and `past` more.
std::vector<int> RandomReads(std::mt19937& rng, int total, int past = 0)
{
	std::vector<int> lengths;
	for(int done = 0; done < total + past;) {
		// Each read is 1 to 300000 bytes, with the last one trimmed so the lengths sum to total +
		// past. For example, total 10 with past 1 sums to 11, asking for one byte the stream
		// lacks.
		const int length = std::min(total + past - done, 1 + static_cast<int>(rng() % 300000));
		lengths.push_back(length);
		done += length;
	}
	return lengths;
}

struct Sample {
	String data, stream;
	std::vector<int> blockSizes;
	Bzip2Layout layout;
};

Sample MakeSample(String data, int blockSize)
{
	Sample s;
	s.data = std::move(data);
	s.stream = Compress(s.data, blockSize);
	s.blockSizes = BlockSizes(s.stream);
	// When no blocks are found, the layout stays default-constructed, and callers assert on its
	// block count.
	s.layout = FindBzip2Blocks(Bytes(s.stream), s.stream.size()).value_or(Bzip2Layout());
	return s;
}

TEST(Bzip2Blocks, BlocksDecodedApartMakeTheWholeStream)
{
	std::mt19937 rng(3);
	const struct {
		const char* name;
		String data;
		int blockSize;
	} rows[] = {
		{"one block", "hello, hello, hello", 9},
		{"text and zero runs, 100k blocks", Mixed(rng, 3000000), 1},
		{"random bytes", RandomBytes(rng, 1000000), 1},
		{"long zero runs: blocks of megabytes", String(6000000, '\0') + "x" + String(6000000, '\0'), 1},
		{"largest blocks", Mixed(rng, 2000000), 9},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const Sample s = MakeSample(row.data, row.blockSize);
		ASSERT_GT(s.layout.BlockCount(), 0u);
		String joined;
		std::atomic<bool> stop{false};
		for(size_t k = 0; k < s.layout.BlockCount(); k++) {
			const DecodedBlock block = DecodeBzip2Block(Bytes(s.stream), s.layout, k, SIZE_MAX, stop);
			ASSERT_TRUE(block.ok) << "block " << k;
			joined.append(reinterpret_cast<const char*>(block.bytes.get()), block.size);
		}
		EXPECT_TRUE(joined == row.data);
		// With block size 1, these multi-megabyte samples must split into at least three blocks,
		// so the joining crosses block bounds.
		if(row.blockSize == 1) {
			EXPECT_GE(s.layout.BlockCount(), 3u) << "the sample must have several blocks";
		}
	}
}

TEST(Bzip2Blocks, StreamsTheCutCannotExplainAreLeftWhole)
{
	std::mt19937 rng(4);
	const Sample s = MakeSample(Mixed(rng, 1500000), 1);
	ASSERT_GE(s.layout.BlockCount(), 3u);
	// The bounds are bit offsets, and the last one starts the end marker. So (end + 48 + 16) / 8
	// keeps its 48-bit magic and half of its 32-bit CRC, and end + 48 + 31 is the CRC's last bit.
	const std::uint64_t end = s.layout.bounds.back();
	auto flipped = [&](std::uint64_t bit) { String t = s.stream; FlipBit(t, bit); return t; };
	const struct {
		const char* why;
		String stream;
	} rows[] = {
		{"empty", ""},
		{"no blocks", Compress("")},
		{"not bzip2", "BZx" + s.stream.substr(3, 100)},
		{"level digit 0", "BZh0" + s.stream.substr(4)},
		{"cut in the middle", s.stream.substr(0, s.stream.size() / 2)},
		{"cut in the end marker's CRC", s.stream.substr(0, static_cast<size_t>((end + 48 + 16) / 8))},
		{"a block CRC changed", flipped(s.layout.bounds[1] + 48 + 5)},
		{"the combined CRC changed", flipped(end + 48 + 31)},
		{"first block magic damaged", flipped(32 + 7)},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.why);
		EXPECT_FALSE(FindBzip2Blocks(Bytes(row.stream), row.stream.size()));
	}
	// The layout found must equal the lone stream's, which shows the finder stops at the first end
	// marker and ignores the junk and the second stream.
	const String trailing = s.stream + "junk" + s.stream;
	const auto layout = FindBzip2Blocks(Bytes(trailing), trailing.size());
	ASSERT_TRUE(layout) << "bytes after the end are not the stream's";
	EXPECT_EQ(layout->bounds, s.layout.bounds);
}

// The parallel reader against reading in order, on sound and damaged streams,
// with reads that end inside blocks, at block ends and past the stream's end.
TEST(ParallelBzip2Reader, SameBytesAndFailuresAsReadingInOrder)
{
	std::mt19937 rng(11);
	const Sample text = MakeSample(Mixed(rng, 3000000), 1);
	const Sample zeros = MakeSample(String(9000000, '\0') + "middle" + String(3000000, '\0'), 1);
	const Sample noise = MakeSample(RandomBytes(rng, 1000000), 1);
	// Eight blocks or more, so the rows that damage blocks 0 to 5 and the last block each hit a
	// different block.
	ASSERT_GE(text.layout.BlockCount(), 8u);
	const auto& bounds = text.layout.bounds;
	const size_t last = text.layout.BlockCount() - 1;
	auto damaged = [&](auto change) { String t = text.stream; change(t); return t; };
	// A bit well inside block k: past its magic and CRC, `into` bits further.
	auto inside = [&](size_t k, std::uint64_t into) { return bounds[k] + 80 + into; };
	const struct {
		const char* name;
		const Sample* sample;
		String stream;
	} rows[] = {
		{"text and zero runs", &text, text.stream},
		{"zero runs of megabytes", &zeros, zeros.stream},
		{"random bytes", &noise, noise.stream},
		{"trailing bytes and a second stream", &text, text.stream + "trailing" + noise.stream},
		{"cut in block 4", &text, text.stream.substr(0, static_cast<size_t>(inside(4, 3000) / 8))},
		{"cut in the end marker", &text, text.stream.substr(0, text.stream.size() - 6)},
		{"bit flipped early in block 0", &text, damaged([&](String& t) { FlipBit(t, inside(0, 40)); })},
		{"bit flipped early in block 3", &text, damaged([&](String& t) { FlipBit(t, inside(3, 40)); })},
		{"bit flipped late in block 3", &text,
	     damaged([&](String& t) { FlipBit(t, (inside(3, 0) + bounds[4]) / 2 + 1000); })},
		{"bit flipped in the last block", &text, damaged([&](String& t) { FlipBit(t, inside(last, 2000)); })},
		{"block 2's CRC changed", &text, damaged([&](String& t) { FlipBit(t, bounds[2] + 60); })},
		{"false block magic inside block 5", &text,
	     damaged([&](String& t) { Plant(t, inside(5, 3001), 0x314159265359); })},
		{"false end magic inside block 1", &text,
	     damaged([&](String& t) { Plant(t, inside(1, 777), 0x177245385090); })},
		{"false block magic at the start of block 2", &text,
	     damaged([&](String& t) { Plant(t, bounds[2] + 80 + 1, 0x314159265359); })},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		TempFolder dir;
		WriteFile(dir / "stream", row.stream);
		const std::vector<int>& sizes = row.sample->blockSizes;
		const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
		// The first four block sizes make every read end exactly on a block bound. The min covers
		// samples with fewer blocks.
		std::vector<int> toEndOfBlock3(sizes.begin(), sizes.begin() + std::min<size_t>(4, sizes.size()));
		const struct {
			const char* name;
			std::vector<int> lengths;
		} patterns[] = {
			{"all at once", {total}},
			{"random pieces", RandomReads(rng, total)},
			{"one block per read", sizes},
			{"up to the end of block 3", toEndOfBlock3},
			{"up to the end of block 2",
		     {std::accumulate(sizes.begin(), sizes.begin() + std::min<size_t>(3, sizes.size()), 0)}},
			{"one byte past the end", RandomReads(rng, total, 1)},
		};
		for(const auto& pattern : patterns) {
			SCOPED_TRACE(pattern.name);
			// Each pattern opens the same file afresh for both readers, so neither sees state left
			// over from the other.
			ExpectSame(Parallel(dir / "stream", pattern.lengths), InOrder(dir / "stream", pattern.lengths));
		}
	}
}

TEST(ParallelBzip2Reader, DecodesSoundStreamsOnTheWorkers)
{
	std::mt19937 rng(12);
	const Sample s = MakeSample(Mixed(rng, 2000000), 1);
	TempFolder dir;
	WriteFile(dir / "stream", s.stream);
	const Outcome outcome = Parallel(dir / "stream", RandomReads(rng, static_cast<int>(s.data.size())));
	EXPECT_TRUE(outcome.ok);
	EXPECT_TRUE(outcome.bytes == s.data);
	EXPECT_FALSE(outcome.inOrderAtEnd) << "a sound stream must not need reading in order";
}

// A block that passes the output limit is left to the reader in order, which
// must then stand where the parallel reader stopped.
TEST(ParallelBzip2Reader, HandsOverInTheMiddleOfASoundStream)
{
	std::mt19937 rng(13);
	const String data = Mixed(rng, 1500000) + String(2000000, '\0') + Mixed(rng, 500000);
	const Sample s = MakeSample(data, 1);
	// An output limit of largest - 1 puts only the largest blocks over it. Since the first block
	// is smaller, as checked below, the handover comes after the workers have already delivered
	// earlier blocks.
	const int largest = *std::max_element(s.blockSizes.begin(), s.blockSizes.end());
	ASSERT_GT(largest, s.blockSizes.front()) << "the zero run must make one block larger than the first";
	TempFolder dir;
	WriteFile(dir / "stream", s.stream);
	const Outcome outcome = Parallel(dir / "stream", RandomReads(rng, static_cast<int>(data.size())),
	                                 static_cast<size_t>(largest - 1));
	EXPECT_TRUE(outcome.ok);
	EXPECT_TRUE(outcome.bytes == data);
	EXPECT_TRUE(outcome.inOrderAtEnd);
}

// Blocks of zeros decode to about fifty times their block size: the window
// ahead is bounded by what the blocks hold, not only by its count, and the
// reader still delivers every byte when only the next block may be decoding.
TEST(ParallelBzip2Reader, BlocksAheadAreBoundedByMemory)
{
	const String data(30000000, '\0');
	const Sample s = MakeSample(data, 1);
	ASSERT_GE(s.blockSizes.size(), 5u);
	// Each block decodes to more than 2 MB, so the 1 MB row's limit is below what a single block
	// holds.
	ASSERT_GT(s.blockSizes.front(), 2000000) << "each block must hold far more than the limit below";
	TempFolder dir;
	WriteFile(dir / "stream", s.stream);
	const struct {
		const char* name;
		size_t memoryLimit;
		size_t mostAhead; // the largest window seen between reads
	} rows[] = {
		{"count alone", SIZE_MAX, 4},
		{"one MB", size_t(1) << 20, 1},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		Bzip2FileReader file;
		ASSERT_TRUE(file.Open(dir / "stream", 0));
		BlockMemory memory(row.memoryLimit);
		ParallelBzip2Reader reader(file, Bytes(s.stream), s.stream.size(), SIZE_MAX, 4, &memory);
		String read(data.size(), 'x');
		// Sampled after every 1 MB read; the largest window seen must equal the row's value
		// exactly.
		size_t mostAhead = 0;
		for(size_t done = 0; done < data.size();) {
			const int length = static_cast<int>(std::min<size_t>(data.size() - done, 1000000));
			ASSERT_TRUE(reader.Read(reinterpret_cast<unsigned char*>(read.data() + done), length));
			done += static_cast<size_t>(length);
			mostAhead = std::max(mostAhead, reader.BlocksAhead());
		}
		EXPECT_TRUE(reader.Finish());
		EXPECT_EQ(mostAhead, row.mostAhead);
		EXPECT_TRUE(read == data);
		// Even when memory allows only one block ahead, the reader must keep decoding on the
		// workers rather than fall back to reading in order.
		EXPECT_FALSE(reader.ReadsInOrder());
	}
}

} // namespace
