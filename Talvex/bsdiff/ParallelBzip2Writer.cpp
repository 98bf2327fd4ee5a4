#include <Talvex/bsdiff/ParallelBzip2Writer.h>
#include <Talvex/bsdiff/Bzip2Format.h>
#include <Talvex/bsdiff/PageMemory.h>
#include <Talvex/bsdiff/WorkerThreads.h>

#include <algorithm>
#include <bzlib.h>
#include <memory>

namespace talvex::detail {

namespace {

constexpr int kBlockSize = 9;
// libbz2's limit on a block's shortened form, with room for the last run.
constexpr size_t kBlockLimit = 100000 * kBlockSize - 19;
constexpr size_t kHeaderBytes = kBzip2HeaderBytes;
// End magic and combined CRC.
constexpr int kTrailerBits = kBzip2MagicBits + kBzip2CrcBits;

std::uint32_t BigEndian32(const unsigned char* p)
{
	return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Bit `at` of a byte string, the first bit the highest of its byte.
int BitAt(const std::vector<unsigned char>& data, size_t at) { return data[at / 8] >> (7 - at % 8) & 1; }

// Where the trailer of a one-block stream starts, in bits: it ends 0 to 7 zero
// bits before the end. 0 when it is not found.
size_t TrailerStart(const std::vector<unsigned char>& stream, std::uint32_t crc)
{
	const std::uint64_t magic = kBzip2EndMagic;
	for(int pad = 0; pad < 8; pad++) {
		const size_t end = stream.size() * 8 - static_cast<size_t>(pad);
		if(end < (kHeaderBytes + 10) * 8 + kTrailerBits)
			break;
		const size_t start = end - kTrailerBits;
		bool found = true;
		for(int i = 0; i < kTrailerBits && found; i++) {
			const int expected = i < 48 ? int(magic >> (47 - i) & 1) : int(crc >> (79 - i) & 1);
			found = BitAt(stream, start + static_cast<size_t>(i)) == expected;
		}
		if(found)
			return start;
	}
	return 0;
}

// Gives the input that a block's shortened form stands for, in pieces: four
// equal bytes are followed by the count of further copies.
class RunExpander {
public:
	explicit RunExpander(const std::vector<unsigned char>& runs)
		: runs(runs)
	{
	}

	// Fills `out` with up to `size` bytes; the count of bytes given, 0 at the end.
	size_t Fill(unsigned char* out, size_t size)
	{
		size_t filled = 0;
		while(filled < size) {
			if(copies > 0) {
				const size_t part = std::min(copies, size - filled);
				std::fill_n(out + filled, part, last);
				filled += part;
				copies -= part;
				continue;
			}
			if(at == runs.size())
				break;
			const unsigned char c = runs[at++];
			if(equal == 4) {
				copies = c;
				equal = 0;
				continue;
			}
			equal = equal > 0 && c == last ? equal + 1 : 1;
			last = c;
			out[filled++] = c;
		}
		return filled;
	}

private:
	const std::vector<unsigned char>& runs;
	size_t at = 0, copies = 0;
	int equal = 0;
	unsigned char last = 0;
};

} // namespace

ParallelBzip2Writer::ParallelBzip2Writer(int threads)
	: threads(std::max(threads, 1)), bits(bytes)
{
	for(const int c : {int('B'), int('Z'), int('h'), '0' + kBlockSize})
		bits.Put(static_cast<std::uint32_t>(c), 8);
}

int ParallelBzip2Writer::Write(const unsigned char* data, size_t length)
{
	// The steps of libbz2's ADD_CHAR_TO_BLOCK, counting what it would store.
	for(size_t i = 0; i < length && error == BZ_OK; i++) {
		const int c = data[i];
		if(c != runByte && runLength == 1) {
			block.push_back(static_cast<unsigned char>(runByte));
			runByte = c;
		}
		else if(c != runByte || runLength == 255) {
			if(runByte < 256)
				AddRun();
			runByte = c;
			runLength = 1;
		}
		else
			runLength++;
		if(block.size() >= kBlockLimit)
			Launch();
	}
	return error;
}

void ParallelBzip2Writer::AddRun()
{
	const auto byte = static_cast<unsigned char>(runByte);
	block.insert(block.end(), static_cast<size_t>(std::min(runLength, 4)), byte);
	if(runLength >= 4)
		block.push_back(static_cast<unsigned char>(runLength - 4));
}

int ParallelBzip2Writer::Finish()
{
	if(runByte < 256)
		AddRun();
	runByte = 256;
	runLength = 0;
	if(!block.empty() && error == BZ_OK)
		Launch(inFlight.empty()); // a lone block gains nothing from a thread
	while(!inFlight.empty())
		Collect();
	if(error != BZ_OK)
		return error;
	bits.Put(kBzip2EndMagic, kBzip2MagicBits);
	bits.Put(combinedCrc, kBzip2CrcBits);
	bits.PadToByte();
	return BZ_OK;
}

std::vector<unsigned char> ParallelBzip2Writer::Take()
{
	std::vector<unsigned char> taken;
	taken.swap(bytes);
	return taken;
}

ParallelBzip2Writer::Compressed ParallelBzip2Writer::CompressBlock(std::vector<unsigned char> runs)
{
	Compressed result{{}, BZ_OK};
	bz_stream stream{};
	stream.bzalloc = Bzip2AllocPages;
	stream.bzfree = Bzip2FreePages;
	// The sort writes four bytes per byte of the block into each of its arrays
	// (and a few past its end); a small block keeps them on small pages.
	size_t touched = 4 * (runs.size() + 64);
	stream.opaque = &touched;
	result.error = BZ2_bzCompressInit(&stream, kBlockSize, 0, 0);
	if(result.error != BZ_OK)
		return result;
	// A block's bits take at most a little more than its shortened form.
	result.stream.resize(runs.size() + runs.size() / 50 + 1024);
	stream.next_out = reinterpret_cast<char*>(result.stream.data());
	stream.avail_out = static_cast<unsigned>(result.stream.size());
	RunExpander input(runs);
	// Not cleared: a small block touches little of it.
	constexpr size_t kPiece = size_t(1) << 16;
	const std::unique_ptr<unsigned char[]> piece(new unsigned char[kPiece]);
	for(int action = BZ_RUN;;) {
		if(stream.avail_in == 0 && action == BZ_RUN) {
			const size_t filled = input.Fill(piece.get(), kPiece);
			if(filled == 0)
				action = BZ_FINISH;
			stream.next_in = reinterpret_cast<char*>(piece.get());
			stream.avail_in = static_cast<unsigned>(filled);
		}
		if(stream.avail_out == 0) {
			const size_t used = result.stream.size();
			result.stream.resize(used * 2);
			stream.next_out = reinterpret_cast<char*>(result.stream.data() + used);
			stream.avail_out = static_cast<unsigned>(result.stream.size() - used);
		}
		const int status = BZ2_bzCompress(&stream, action);
		if(status == BZ_STREAM_END)
			break;
		if(status != BZ_RUN_OK && status != BZ_FINISH_OK) {
			result.error = status;
			break;
		}
	}
	result.stream.resize(result.stream.size() - stream.avail_out);
	BZ2_bzCompressEnd(&stream);
	return result;
}

void ParallelBzip2Writer::Launch(bool here)
{
	std::vector<unsigned char> full;
	full.swap(block);
	block.reserve(kBlockLimit + 5);
	if(inFlight.size() >= static_cast<size_t>(threads))
		Collect();
	// With one thread, or none to be had, the block is compressed when it is collected.
	inFlight.push_back(StartWork(here ? 1 : threads, [runs = std::move(full)]() mutable { return CompressBlock(std::move(runs)); }));
}

void ParallelBzip2Writer::Collect()
{
	const Compressed compressed = inFlight.front().Get();
	inFlight.pop_front();
	if(error == BZ_OK)
		AppendBlock(compressed);
}

void ParallelBzip2Writer::AppendBlock(const Compressed& compressed)
{
	error = compressed.error;
	if(error != BZ_OK)
		return;
	// The stream is the header, the block (its magic, then its CRC), the trailer.
	const std::vector<unsigned char>& stream = compressed.stream;
	const std::uint32_t crc = stream.size() >= kHeaderBytes + 10 ? BigEndian32(&stream[kHeaderBytes + 6]) : 0;
	const size_t end = TrailerStart(stream, crc);
	if(end == 0) {
		error = BZ_SEQUENCE_ERROR; // not the one-block stream that libbz2 writes
		return;
	}
	const size_t start = kHeaderBytes * 8, wholeBytes = (end - start) / 8;
	for(size_t i = 0; i < wholeBytes; i++)
		bits.Put(stream[kHeaderBytes + i], 8);
	const int rest = static_cast<int>((end - start) % 8);
	if(rest)
		bits.Put(stream[kHeaderBytes + wholeBytes] >> (8 - rest), rest);
	combinedCrc = CombineBlockCrc(combinedCrc, crc);
}

} // namespace talvex::detail
