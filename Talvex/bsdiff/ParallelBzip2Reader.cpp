#include <Talvex/bsdiff/ParallelBzip2Reader.h>
#include <Talvex/bsdiff/WorkerThreads.h>

#include <algorithm>
#include <bzlib.h>
#include <climits>
#include <cstring>
#include <vector>

namespace talvex::detail {

namespace {

// Output is produced in pieces of this size, so that a stop request is seen soon.
constexpr size_t kOutputPiece = size_t(1) << 20;
constexpr int kSkipChunk = 1 << 20;

struct DecompressEnd {
	bz_stream& stream;
	~DecompressEnd() { BZ2_bzDecompressEnd(&stream); }
};

bool Grow(DecodedBlock& block, size_t& capacity, size_t wanted)
{
	void* moved = block.bytes ? RemapPages(block.bytes.get(), capacity, wanted) : MapPages(wanted);
	if(!moved)
		return false;
	block.bytes.release();
	block.bytes = PageBytes(static_cast<unsigned char*>(moved), PagesDeleter{wanted});
	capacity = wanted;
	return true;
}

} // namespace

DecodedBlock DecodeBzip2Block(const unsigned char* data, const Bzip2Layout& layout, size_t index, size_t outputLimit,
                              const std::atomic<bool>& stop)
{
	try {
		std::vector<unsigned char> input = SingleBlockStream(data, layout, index);
		if(input.size() > UINT_MAX)
			return {};
		bz_stream stream{};
		stream.bzalloc = Bzip2AllocPages;
		stream.bzfree = Bzip2FreePages;
		// The decoder writes four bytes per byte of the block before its runs are
		// expanded, at most 5/4 of the output: a block for a small file keeps its
		// arrays on small pages.
		size_t touched = outputLimit < SIZE_MAX / 8 ? 5 * outputLimit + 1024 : SIZE_MAX;
		stream.opaque = &touched;
		if(BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
			return {};
		DecompressEnd end{stream};
		stream.next_in = reinterpret_cast<char*>(input.data());
		stream.avail_in = static_cast<unsigned>(input.size());

		DecodedBlock block;
		size_t capacity = 0;
		// Up to one byte past the limit, to tell a block that passes it.
		const size_t most = outputLimit == SIZE_MAX ? SIZE_MAX : outputLimit + 1;
		if(!Grow(block, capacity, std::min(most, std::max<size_t>(input.size() * 8, 1 << 16))))
			return {};
		for(;;) {
			if(stop.load(std::memory_order_relaxed))
				return {};
			if(block.size == capacity && (capacity == most || !Grow(block, capacity, std::min(most, capacity * 2))))
				return {};
			const size_t room = std::min(capacity - block.size, kOutputPiece);
			stream.next_out = reinterpret_cast<char*>(block.bytes.get() + block.size);
			stream.avail_out = static_cast<unsigned>(room);
			const int result = BZ2_bzDecompress(&stream);
			block.size += room - stream.avail_out;
			if(result == BZ_STREAM_END)
				break;
			// Input used up without the stream's end: the piece is not a block.
			if(result != BZ_OK || stream.avail_out != 0)
				return {};
		}
		block.ok = stream.avail_in == 0 && block.size <= outputLimit;
		return block;
	}
	catch(...) {
		return {};
	}
}

ParallelBzip2Reader::ParallelBzip2Reader(Bzip2FileReader& inOrder, const unsigned char* data, size_t size,
                                         size_t outputLimit, int window, BlockMemory* memory)
	: inOrder(inOrder), data(data), outputLimit(outputLimit), window(static_cast<size_t>(std::max(window, 1))),
	  memory(memory ? *memory : unbounded)
{
	if(data)
		layout = FindBzip2Blocks(data, size);
	inOrderMode = !layout;
	if(layout)
		Launch();
}

ParallelBzip2Reader::~ParallelBzip2Reader() { StopWorkers(); }

void ParallelBzip2Reader::StopWorkers()
{
	stop = true;
	ahead.clear(); // each task waits for its worker
	// What this reader's blocks held is free for the readers that share the memory.
	memory.held -= mine.exchange(0);
}

void ParallelBzip2Reader::Hold(long long bytes)
{
	memory.held += bytes;
	mine += bytes;
}

// What a block holds while it decodes: libbz2's decoder state for the stream's
// block size (four bytes a byte of the block) and the block's own stream.
long long ParallelBzip2Reader::DecoderBytes(size_t index) const
{
	const size_t blockSize = static_cast<size_t>(data[3] - '0') * 100000;
	return static_cast<long long>(Span(4 * blockSize) + (layout->bounds[index + 1] - layout->bounds[index]) / 8);
}

// What a decoded block holds: its pages touched.
long long ParallelBzip2Reader::OutputBytes(const DecodedBlock& block) { return static_cast<long long>(Span(block.size)); }

void ParallelBzip2Reader::Launch()
{
	while(ahead.size() < window && launched < layout->BlockCount()) {
		const size_t index = launched;
		const long long decoding = DecoderBytes(index);
		if(!ahead.empty() && memory.held.load() + decoding > memory.limit)
			break;
		launched++;
		Hold(decoding);
		// Without a thread the block is decoded when it is needed.
		ahead.push_back(StartWork(WorkerThreads(), [this, index, decoding] {
			DecodedBlock block = DecodeBzip2Block(data, *layout, index, outputLimit, stop);
			Hold(OutputBytes(block) - decoding);
			return block;
		}));
	}
}

// The next block becomes the current one; false when it did not decode.
bool ParallelBzip2Reader::TakeNext()
{
	Hold(-OutputBytes(current));
	current = ahead.front().Get();
	ahead.pop_front();
	taken++;
	used = 0;
	Launch();
	return current.ok;
}

// From here on the stream is read in order: what was delivered is read again
// and dropped, so that the reader stands where this one stood.
bool ParallelBzip2Reader::SwitchToInOrder()
{
	StopWorkers();
	current = DecodedBlock();
	inOrderMode = true;
	std::vector<unsigned char> scratch(static_cast<size_t>(std::min<unsigned long long>(delivered, kSkipChunk)));
	for(unsigned long long left = delivered; left > 0;) {
		const int chunk = static_cast<int>(std::min<unsigned long long>(left, kSkipChunk));
		if(!inOrder.Read(scratch.data(), chunk))
			return false;
		left -= static_cast<unsigned long long>(chunk);
	}
	return true;
}

bool ParallelBzip2Reader::Read(unsigned char* out, int length)
{
	for(int done = 0; done < length;) {
		if(inOrderMode)
			return inOrder.Read(out + done, length - done);
		if(used == current.size) {
			// Past the last block the stream has ended, as reading in order finds.
			if(taken == layout->BlockCount())
				return false;
			if(!TakeNext() && !SwitchToInOrder())
				return false;
			continue;
		}
		const size_t n = std::min(current.size - used, static_cast<size_t>(length - done));
		std::memcpy(out + done, current.bytes.get() + used, n);
		used += n;
		done += static_cast<int>(n);
		delivered += n;
	}
	return true;
}

bool ParallelBzip2Reader::Finish()
{
	// In the middle of a block nothing more is decoded; after the last block
	// libbz2 checks the combined CRC, which the cut has checked.
	if(inOrderMode || taken == 0 || used < current.size || taken == layout->BlockCount())
		return true;
	DecodedBlock next = ahead.front().Get();
	ahead.pop_front();
	return next.ok || SwitchToInOrder();
}

} // namespace talvex::detail
