#pragma once
// One bzip2 stream, byte for byte as libbz2 writes it through BZ2_bzWriteOpen
// (block size 9, default work factor), BZ2_bzWrite and BZ2_bzWriteClose, with
// its blocks compressed side by side on worker threads; internal.
//
// libbz2 shortens runs of 4 to 255 equal bytes to 5 bytes as the input arrives
// and compresses a block once that shortened form reaches its limit, whatever
// the pieces the input came in; the run in progress then starts the next block.
// This writer cuts the input in the same places. A block's bits depend on its
// bytes alone, so each block is compressed as a stream of its own, and the bits
// of its one block are joined behind one header with a trailer whose CRC is
// combined from the blocks' CRCs, as libbz2 combines them.
#include <Talvex/bsdiff/Bzip2Format.h>
#include <Talvex/bsdiff/WorkerThreads.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace talvex::detail {

class ParallelBzip2Writer {
public:
	// At most `threads` blocks are compressed at once; with 1 all is done here.
	explicit ParallelBzip2Writer(int threads);

	// Adds input. BZ_OK, or the libbz2 error code of a block that failed.
	// Throws std::bad_alloc when memory runs out.
	int Write(const unsigned char* data, size_t length);
	// Ends the stream: the rest of the compressed bytes become available.
	int Finish();
	// The compressed bytes ready so far, handed over.
	std::vector<unsigned char> Take();

private:
	// A block compressed as a stream of its own.
	struct Compressed {
		std::vector<unsigned char> stream;
		int error;
	};
	static Compressed CompressBlock(std::vector<unsigned char> runs);

	void AddRun();
	// Compresses the block filled so far, on the caller's thread when `here`.
	void Launch(bool here = false);
	void Collect();
	void AppendBlock(const Compressed& block);

	int threads;
	// The block being filled, in libbz2's shortened form, and the run in progress
	// (runByte 256: none yet).
	std::vector<unsigned char> block;
	int runByte = 256, runLength = 0;
	// Blocks being compressed, oldest first; a task waits for its thread when it
	// is destroyed, so none outlives the writer.
	std::deque<Task<Compressed>> inFlight;
	int error = 0;
	std::uint32_t combinedCrc = 0;
	std::vector<unsigned char> bytes; // compressed, not yet taken
	BitAppender bits;                 // into bytes
};

} // namespace talvex::detail
