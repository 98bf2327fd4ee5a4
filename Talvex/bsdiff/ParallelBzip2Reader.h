#pragma once
// A bzip2 stream of a patch decoded block by block on worker threads, and read
// in order through the same Read as Bzip2FileReader, with the same bytes and
// the same failures; internal.
//
// The stream is cut at its block magics (Bzip2Blocks.h) and each block decoded
// as a stream of its own, a window of blocks ahead of the reader that is bounded
// by count and by memory, which several readers may share. When
// the cut does not explain the stream, or a block fails to decode (a false magic
// inside compressed data splits it, or the patch is corrupt), the stream is read
// by the Bzip2FileReader from that point on: it skips the bytes already
// delivered and goes on, so the outcome is the one reading in order gives.
//
// Workers only decode memory. All file access stays with the caller's thread,
// and the destructor waits for every worker.
#include <Talvex/bsdiff/Bzip2Blocks.h>
#include <Talvex/bsdiff/Bzip2FileReader.h>
#include <Talvex/bsdiff/PageMemory.h>
#include <Talvex/bsdiff/WorkerThreads.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>

namespace talvex::detail {

// The output of one block; not ok when it did not decode whole.
struct DecodedBlock {
	PageBytes bytes;
	size_t size = 0;
	bool ok = false;
};

// Decodes block `index` of the stream at `data`; a block whose output would
// pass `outputLimit` bytes, or a `stop` request, gives a block that is not ok.
// The decoder and the output are on pages of their own (PageMemory.h).
DecodedBlock DecodeBzip2Block(const unsigned char* data, const Bzip2Layout& layout, size_t index, size_t outputLimit,
                              const std::atomic<bool>& stop);

// The memory that the blocks of one or more readers hold together, and its bound.
struct BlockMemory {
	explicit BlockMemory(size_t limit = SIZE_MAX)
		: limit(static_cast<long long>(std::min<size_t>(limit, LLONG_MAX)))
	{
	}
	const long long limit;
	std::atomic<long long> held{0};
};

class ParallelBzip2Reader {
public:
	// `inOrder` is open at the stream's start and not yet read. `data` holds the
	// patch from the stream's start to the end of the file (null: read in order
	// only) and outlives the reader. Blocks that decode to more than `outputLimit`
	// bytes, which the caller can never use whole, are left to `inOrder`.
	// `window` is the number of blocks decoded ahead. No further block is started
	// while the blocks held in `memory` (by each reader the one being read, those
	// decoded ahead, and for each block still decoding its decoder's memory)
	// would pass its limit; the next block is always started, whatever it holds.
	// `memory` (none: no bound) outlives the reader.
	ParallelBzip2Reader(Bzip2FileReader& inOrder, const unsigned char* data, size_t size, size_t outputLimit,
	                    int window, BlockMemory* memory = nullptr);
	ParallelBzip2Reader(const ParallelBzip2Reader&) = delete;
	ParallelBzip2Reader& operator=(const ParallelBzip2Reader&) = delete;
	~ParallelBzip2Reader();

	// Exactly `length` bytes, or false.
	bool Read(unsigned char* out, int length);

	// After the last Read: false where reading in order would have failed on it.
	// A read that ends at the end of a block makes libbz2 start on the next
	// block with the input it holds, and fail there if that block is corrupt.
	bool Finish();

	// True once the stream is read in order (for tests).
	bool ReadsInOrder() const { return inOrderMode; }
	// Blocks started and not yet read from (for tests).
	size_t BlocksAhead() const { return ahead.size(); }

private:
	void Launch();
	long long DecoderBytes(size_t index) const;
	static long long OutputBytes(const DecodedBlock& block);
	bool TakeNext();
	bool SwitchToInOrder();
	void StopWorkers();
	void Hold(long long bytes);

	Bzip2FileReader& inOrder;
	const unsigned char* data;
	size_t outputLimit;
	size_t window;
	BlockMemory unbounded;
	// Bytes of the blocks held, a block still decoding counted by DecoderBytes:
	// in all, and by this reader, which gives them back when it stops.
	BlockMemory& memory;
	std::atomic<long long> mine{0};
	std::optional<Bzip2Layout> layout;
	std::atomic<bool> stop{false};
	std::deque<Task<DecodedBlock>> ahead; // the blocks after `current`, in order
	size_t launched = 0, taken = 0;
	DecodedBlock current;
	size_t used = 0; // bytes of `current` delivered
	unsigned long long delivered = 0;
	bool inOrderMode = false;
};

} // namespace talvex::detail
