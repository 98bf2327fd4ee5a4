#include <Talvex/bsdiff/ParallelBzip2Writer.h>
#include <Talvex/bsdiff/Patch.h>
#include <Talvex/bsdiff/PatchIo.h>
#include <Talvex/bsdiff/PatchScan.h>
#include <Talvex/bsdiff/WorkerThreads.h>

#include <algorithm>
#include <bzlib.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace talvex {

using fw::String;
using namespace detail;

namespace {

// The patch file being written, with at most one bzip2 stream open on it. The
// stream's blocks are compressed on worker threads; the bytes are written here.
struct PatchWriter {
	FILE* file = nullptr;
	std::optional<ParallelBzip2Writer> bz;

	~PatchWriter()
	{
		bz.reset(); // waits for the blocks still being compressed
		if(file)
			std::fclose(file);
	}

	bool OpenStream()
	{
		bz.emplace(WorkerThreads());
		return true;
	}

	bool Write(const unsigned char* data, int length)
	{
		const int error = bz->Write(data, static_cast<size_t>(length));
		return error == BZ_OK ? Flush("BZ2_bzWrite, bz2err = %d") : Failure("BZ2_bzWrite, bz2err = %d", error);
	}

	bool CloseStream()
	{
		const int error = bz->Finish();
		if(error != BZ_OK)
			return Failure("BZ2_bzWriteClose, bz2err = %d", error);
		if(!Flush("BZ2_bzWriteClose, bz2err = %d"))
			return false;
		bz.reset();
		return true;
	}

	// A block's coder that got no memory is told as such, any other error of
	// libbz2 by its code.
	static bool Failure(const char* message, int error)
	{
		return SetPatchError(error == BZ_MEM_ERROR ? PatchMessage("Not enough memory") : PatchMessage(message, error));
	}

	// Writes the compressed bytes ready so far; a failure is told as libbz2's
	// file functions tell it.
	bool Flush(const char* message)
	{
		const std::vector<unsigned char> bytes = bz->Take();
		if(!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
			return SetPatchError(PatchMessage(message, BZ_IO_ERROR));
		return true;
	}

	// The stream position, when it fits the format.
	bool Position(long long& position)
	{
		const off_t at = ftello(file);
		if(at < 0 || at > INT_MAX)
			return SetPatchError(PatchMessage("ftello"));
		position = at;
		return true;
	}
};

bool WriteHeader(FILE* file, const unsigned char* header, const String& patchPath)
{
	return std::fwrite(header, 32, 1, file) == 1 ? true : SetPatchError(PatchMessage("fwrite(%s)", patchPath));
}

// Gathers a block's bytes and hands them to its bzip2 stream in large pieces; the
// compressed bytes do not depend on how the input is cut.
class BlockBuffer {
public:
	explicit BlockBuffer(PatchWriter& out)
		: out(out), bytes(new unsigned char[kSize]) // not cleared: a small block touches little of it
	{
	}

	bool Append(const unsigned char* data, size_t length)
	{
		while(length > 0) {
			const size_t part = std::min(length, kSize - filled);
			std::memcpy(bytes.get() + filled, data, part);
			filled += part;
			data += part;
			length -= part;
			if(filled == kSize && !Flush())
				return false;
		}
		return true;
	}

	// Appends new minus old, byte by byte, for `length` bytes.
	bool AppendDifference(const unsigned char* newData, const unsigned char* old, size_t length)
	{
		while(length > 0) {
			const size_t part = std::min(length, kSize - filled);
			for(size_t i = 0; i < part; i++)
				bytes[filled + i] = static_cast<unsigned char>(newData[i] - old[i]);
			filled += part;
			newData += part;
			old += part;
			length -= part;
			if(filled == kSize && !Flush())
				return false;
		}
		return true;
	}

	bool Flush()
	{
		const bool written = filled == 0 || out.Write(bytes.get(), static_cast<int>(filled));
		filled = 0;
		return written;
	}

private:
	static constexpr size_t kSize = size_t(1) << 20;
	PatchWriter& out;
	std::unique_ptr<unsigned char[]> bytes;
	size_t filled = 0;
};

// The inputs and the scan's result, from which the three blocks are written.
struct PatchContent {
	const unsigned char* old;
	const unsigned char* newData;
	const std::vector<ControlTriple>& triples;
};

bool WriteControlBlock(PatchWriter& out, const PatchContent& content)
{
	BlockBuffer block(out);
	for(const ControlTriple& t : content.triples)
		for(int value : {t.diff, t.extra, t.step}) {
			unsigned char buffer[8];
			EncodeOffset(value, buffer);
			if(!block.Append(buffer, 8))
				return false;
		}
	return block.Flush();
}

// The diff and extra blocks follow from the triples, replayed as a reader does.
bool WriteDiffBlock(PatchWriter& out, const PatchContent& content)
{
	BlockBuffer block(out);
	size_t newPosition = 0;
	long long oldPosition = 0;
	for(const ControlTriple& t : content.triples) {
		if(!block.AppendDifference(content.newData + newPosition, content.old + oldPosition, static_cast<size_t>(t.diff)))
			return false;
		newPosition += static_cast<size_t>(t.diff) + static_cast<size_t>(t.extra);
		oldPosition += static_cast<long long>(t.diff) + t.step;
	}
	return block.Flush();
}

bool WriteExtraBlock(PatchWriter& out, const PatchContent& content)
{
	BlockBuffer block(out);
	size_t newPosition = 0;
	for(const ControlTriple& t : content.triples) {
		newPosition += static_cast<size_t>(t.diff);
		if(!block.Append(content.newData + newPosition, static_cast<size_t>(t.extra)))
			return false;
		newPosition += static_cast<size_t>(t.extra);
	}
	return block.Flush();
}

// Writes the header with X = 0 and Y = 0, the three blocks, then the header
// again with the block lengths.
bool WritePatch(PatchWriter& out, const String& patchPath, int newSize, const PatchContent& content)
{
	unsigned char header[32];
	std::memcpy(header, "BSDIFF40", 8);
	EncodeOffset(0, header + 8);
	EncodeOffset(0, header + 16);
	EncodeOffset(newSize, header + 24);
	if(!WriteHeader(out.file, header, patchPath))
		return false;

	// Each block's length goes into the header at lengthAt; the extra block's is
	// not recorded: it runs to the end of the file.
	const struct {
		bool (*write)(PatchWriter&, const PatchContent&);
		int lengthAt;
	} blocks[] = {{WriteControlBlock, 8}, {WriteDiffBlock, 16}, {WriteExtraBlock, 0}};
	long long blockStart = 32;
	for(const auto& block : blocks) {
		long long blockEnd = 0;
		if(!out.OpenStream() || !block.write(out, content) || !out.CloseStream() || !out.Position(blockEnd))
			return false;
		if(block.lengthAt)
			EncodeOffset(static_cast<int>(blockEnd - blockStart), header + block.lengthAt);
		blockStart = blockEnd;
	}

	if(fseeko(out.file, 0, SEEK_SET) != 0)
		return SetPatchError(PatchMessage("fseeko"));
	return WriteHeader(out.file, header, patchPath);
}

const unsigned char* Bytes(const InputBytes& data) { return data.data(); }

// Sorts the suffixes on a thread of its own when one can be had and the file is
// large enough to gain from it, else when the result is asked for, or at once
// when not even that can be set up. Waits for its thread when destroyed.
class SuffixSorting {
public:
	SuffixSorting(int* suffixes, const unsigned char* old, int size)
	{
		constexpr int kSortThreadFrom = 1 << 20;
		try {
			sorting.emplace(StartWork(size < kSortThreadFrom ? 1 : WorkerThreads(),
			                          [=] { return BuildSuffixArray(suffixes, old, size); }));
		}
		catch(const std::bad_alloc&) {
			sortedHere = BuildSuffixArray(suffixes, old, size);
		}
	}

	// True once the suffixes are sorted; false when the sort lacked memory. Once.
	bool Sorted() { return sorting ? sorting->Get() : sortedHere; }

private:
	std::optional<Task<bool>> sorting;
	bool sortedHere = false;
};

// Reads the old file and sorts its suffixes, then reads the new file and scans it.
// The sort runs on a thread of its own while this one reads the new file and
// builds the match index, which needs no suffix array; failures are told in the
// order of those steps. The suffix array is gone when it returns: the blocks are
// written from the triples and the two files alone.
bool ScanFiles(const String& oldPath, const String& newPath, InputBytes& oldInput, InputBytes& newInput,
               std::vector<ControlTriple>& triples)
{
	if(const InputRead read = ReadInput(oldPath, oldInput); read != InputRead::Done)
		return InputFailure(read, oldPath);
	const int oldSize = static_cast<int>(oldInput.size);

	// The sort indexes oldSize + 1 suffixes with int, so oldSize + 1 must fit one.
	const size_t suffixBytes = (size_t(oldSize) + 1) * sizeof(int);
	PageBytes suffixPages(oldSize == INT_MAX ? nullptr : static_cast<unsigned char*>(MapPages(suffixBytes)),
	                      PagesDeleter{suffixBytes});
	int* suffixes = reinterpret_cast<int*>(suffixPages.get());
	if(!suffixes)
		return SetPatchError(PatchMessage("Not enough memory"));
	// Destroyed before the array: it waits for the sort.
	SuffixSorting sorted(suffixes, Bytes(oldInput), oldSize);

	const InputRead newRead = ReadInput(newPath, newInput);
	const int newSize = static_cast<int>(newInput.size);
	std::optional<MatchFinder> finder;
	try {
		if(newRead == InputRead::Done)
			finder.emplace(suffixes, Bytes(oldInput), oldSize, Bytes(newInput), newSize);
	}
	catch(const std::bad_alloc&) {
	}
	if(!sorted.Sorted())
		return SetPatchError(PatchMessage("Not enough memory"));
	if(newRead != InputRead::Done)
		return InputFailure(newRead, newPath);
	if(!finder)
		return SetPatchError(PatchMessage("Not enough memory"));

	try {
		triples = ScanStretches(*finder, Bytes(oldInput), oldSize, Bytes(newInput), newSize, ScanChunks(newSize));
	}
	catch(const std::bad_alloc&) {
		return SetPatchError(PatchMessage("Not enough memory"));
	}
	return true;
}

// Writes the patch to a fresh file that replaces any file at the patch path only
// once it is complete.
bool SavePatch(const String& patchPath, const InputBytes& oldInput, const InputBytes& newInput,
               const std::vector<ControlTriple>& triples)
{
	fw::FileReplacement output(patchPath);
	PatchWriter out;
	if(!output.Open() || !(out.file = OpenOutputStream(output)))
		return SetPatchError(PatchMessage("Error opening %s", patchPath));
	try {
		if(!WritePatch(out, patchPath, static_cast<int>(newInput.size), {Bytes(oldInput), Bytes(newInput), triples}))
			return false;
	}
	catch(const std::bad_alloc&) {
		return SetPatchError(PatchMessage("Not enough memory"));
	}
	const int closed = std::fclose(out.file);
	out.file = nullptr;
	if(closed != 0 || !output.Commit())
		return SetPatchError(PatchMessage("fclose"));
	return true;
}

} // namespace

bool MakeBinaryPatch(String oldPath, String newPath, String patchPath)
{
	if(!PatchInputExists(oldPath))
		return SetPatchError(PatchMessage("File %s does not exist", oldPath));
	if(!PatchInputExists(newPath))
		return SetPatchError(PatchMessage("File %s does not exist", newPath));
	if(patchPath.empty())
		return SetPatchError(PatchMessage("Patch file is empty"));

	InputBytes oldInput, newInput;
	std::vector<ControlTriple> triples;
	return ScanFiles(oldPath, newPath, oldInput, newInput, triples) && SavePatch(patchPath, oldInput, newInput, triples);
}

} // namespace talvex
