#include <Talvex/bsdiff/Bzip2FileReader.h>
#include <Talvex/bsdiff/ParallelBzip2Reader.h>
#include <Talvex/bsdiff/Patch.h>
#include <Talvex/bsdiff/PatchIo.h>
#include <Talvex/bsdiff/WorkerThreads.h>

#include <framework/core/SysCalls.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>

namespace talvex {

using fw::String;
using namespace detail;

namespace {

const char kCorrupt[] = "Corrupt patch";

// A patch integer whose magnitude fits 32 bits, decoded; false for one with any
// of bytes 4 to 6 or the low bits of byte 7 set. No patch that MakeBinaryPatch
// or bsdiff writes for files this reader can take holds such a value, and its
// low 32 bits alone would rebuild a wrong file and report success.
bool DecodeValue(const unsigned char* in, int& value)
{
	if(in[4] | in[5] | in[6] | (in[7] & 0x7F))
		return false;
	value = DecodeOffset(in);
	return true;
}

bool ReadHeader(const String& patchPath, int& controlLength, int& diffLength, int& newSize)
{
	FILE* file = OpenInputStream(patchPath);
	if(!file)
		return SetPatchError(PatchMessage("fopen(%s)", patchPath));
	unsigned char header[32];
	if(std::fread(header, 1, 32, file) < 32) {
		const bool atEnd = std::feof(file);
		std::fclose(file);
		return SetPatchError(atEnd ? PatchMessage(kCorrupt) : PatchMessage("fread(%s)", patchPath));
	}
	const bool decoded =
		DecodeValue(header + 8, controlLength) && DecodeValue(header + 16, diffLength) && DecodeValue(header + 24, newSize);
	if(std::memcmp(header, "BSDIFF40", 8) != 0 || !decoded || controlLength < 0 || diffLength < 0 || newSize < 0) {
		std::fclose(file);
		return SetPatchError(PatchMessage(kCorrupt));
	}
	if(std::fclose(file) != 0)
		return SetPatchError(PatchMessage("fclose(%s)", patchPath));
	return true;
}

// The new file is written to its temporary as its bytes are made, through a
// buffer of one piece: the rebuild only reads the old file and the patch, so the
// new file is never held whole, and a small patch that claims gigabytes gets
// no more of them than its streams deliver. Where the temporary cannot be made
// or written, the patch is still read to its end, so that a corrupt patch is
// told as such before the output's failure.
constexpr int kPiece = 1 << 20;

class NewFile {
public:
	// The buffer is no larger than the new file and is not cleared: a page first
	// touched costs more than the bytes a small file fills in it.
	NewFile(const String& path, int newSize)
		: output(path), piece(std::clamp(newSize, 1, kPiece)), buffer(std::make_unique_for_overwrite<unsigned char[]>(size_t(piece)))
	{
		writable = output.Open();
	}

	// Room for up to `wanted` bytes at the end of the buffer; `room` receives how many.
	unsigned char* Room(int wanted, int& room)
	{
		room = std::min(wanted, piece - filled);
		return buffer.get() + filled;
	}

	void Advance(int count)
	{
		filled += count;
		if(filled == piece)
			Flush();
	}

	// The new file in place once every byte is written; false when it could not be.
	bool Commit()
	{
		Flush();
		return writable && output.Commit();
	}

private:
	void Flush()
	{
		writable = writable && output.Write(buffer.get(), static_cast<size_t>(filled));
		// The commit syncs the file to disk: each piece starts on its way there
		// now, so that the sync waits for little more than the last one.
		if(writable && filled > 0)
			fw::Sys().sync_file_range(output.Descriptor(), written, filled, SYNC_FILE_RANGE_WRITE);
		written += filled;
		filled = 0;
	}

	fw::FileReplacement output;
	int piece;
	std::unique_ptr<unsigned char[]> buffer;
	int filled = 0;
	off_t written = 0;
	bool writable = false;
};

// Adds the old bytes under old positions [oldPosition, oldPosition + length) that
// lie inside the old file; positions outside it leave the diff byte as it is.
void AddOld(unsigned char* out, int length, long long oldPosition, const unsigned char* old, int oldSize)
{
	if(oldPosition >= oldSize || oldPosition + length <= 0)
		return;
	const long long from = oldPosition < 0 ? -oldPosition : 0;
	const long long to = std::min<long long>(length, oldSize - oldPosition);
	long long k = from;
	// Eight bytes at a time: each byte's low seven bits are added apart, so no
	// carry crosses into the next byte, and the top bits are added without carry.
	constexpr std::uint64_t kHigh = 0x8080808080808080;
	for(; k + 8 <= to; k += 8) {
		std::uint64_t a, b;
		std::memcpy(&a, out + k, 8);
		std::memcpy(&b, old + oldPosition + k, 8);
		const std::uint64_t sum = ((a & ~kHigh) + (b & ~kHigh)) ^ ((a ^ b) & kHigh);
		std::memcpy(out + k, &sum, 8);
	}
	for(; k < to; k++)
		out[k] = static_cast<unsigned char>(out[k] + old[oldPosition + k]);
}

// Reads `length` bytes of a block into the new file, piece by piece; with `old`,
// the old bytes from `oldPosition` on are added to them.
bool ReadInto(ParallelBzip2Reader& block, NewFile& newFile, int length, const unsigned char* old = nullptr, int oldSize = 0,
              long long oldPosition = 0)
{
	for(int done = 0, room = 0; done < length; done += room) {
		unsigned char* piece = newFile.Room(length - done, room);
		if(!block.Read(piece, room))
			return SetPatchError(PatchMessage(kCorrupt));
		if(old)
			AddOld(piece, room, oldPosition + done, old, oldSize);
		newFile.Advance(room);
	}
	return true;
}

// The three blocks: each on a stream of its own positioned at its start, and
// with more than one core decoded on worker threads from a copy of the patch in
// memory. On one core they are read in order, as bspatch reads them.
struct Blocks {
	Bzip2FileReader controlFile, diffFile, extraFile;
	InputBytes patch;
	std::optional<BlockMemory> memory; // shared by the three readers, which it outlives
	std::optional<ParallelBzip2Reader> control, diff, extra;

	bool Open(const String& patchPath, int controlLength, int diffLength)
	{
		// Offsets are sums of two or three 31-bit values: 64-bit, so they cannot wrap.
		return controlFile.Open(patchPath, 32) && diffFile.Open(patchPath, 32LL + controlLength) &&
		       extraFile.Open(patchPath, 32LL + controlLength + diffLength);
	}

	// Starts the decoding. A patch that cannot be read whole here is read in
	// order through the streams, which then meet whatever went wrong. So is a
	// small one: starting threads costs more than decoding it (a 130 KB patch
	// was applied about as fast either way, a 530 KB one a third faster on
	// threads).
	void Start(const String& patchPath, int controlLength, int diffLength, int newSize)
	{
		constexpr size_t kThreadsFrom = 256 << 10;
		const int threads = WorkerThreads();
		const bool whole = threads > 1 && ReadInput(patchPath, patch) == InputRead::Done && patch.size >= kThreadsFrom;
		const unsigned char* bytes = patch.data();
		memory.emplace(HeldInAll(newSize));
		auto reader = [&](std::optional<ParallelBzip2Reader>& slot, Bzip2FileReader& file, long long offset,
		                  size_t outputLimit) {
			const bool inside = whole && offset <= static_cast<long long>(patch.size);
			slot.emplace(file, inside ? bytes + offset : nullptr, inside ? patch.size - static_cast<size_t>(offset) : 0, outputLimit,
			             threads, &*memory);
		};
		// No diff or extra block can be used beyond the new file's length.
		reader(control, controlFile, 32, SIZE_MAX);
		reader(diff, diffFile, 32LL + controlLength, static_cast<size_t>(newSize));
		reader(extra, extraFile, 32LL + controlLength + diffLength, static_cast<size_t>(newSize));
	}

	// The memory the three streams may hold in blocks together. Reading in order
	// holds the new file whole; this rebuild writes it as it goes and may spend
	// part of that on blocks decoded ahead, and a few blocks' worth on any file.
	static size_t HeldInAll(int newSize)
	{
		return std::max(size_t(16) << 20, static_cast<size_t>(newSize) / 3);
	}

	bool Finish() { return control->Finish() && diff->Finish() && extra->Finish(); }

	bool Close(const String& patchPath)
	{
		control.reset();
		diff.reset();
		extra.reset();
		controlFile.CloseReader();
		diffFile.CloseReader();
		extraFile.CloseReader();
		for(Bzip2FileReader* file : {&controlFile, &diffFile, &extraFile})
			if(!file->Close())
				return SetPatchError(PatchMessage("fclose(%s)", patchPath));
		return true;
	}
};

// Applies the control triples until the new file is complete.
bool Rebuild(Blocks& blocks, const InputBytes& old, NewFile& newFile, int newSize)
{
	const unsigned char* oldData = old.data();
	const int oldSize = static_cast<int>(old.size);
	// The old position is 64-bit: old steps of a hostile patch may pile up far
	// beyond the 32-bit range, and only its overflow is refused.
	int newPosition = 0;
	long long oldPosition = 0;
	while(newPosition < newSize) {
		unsigned char buffer[8];
		int triple[3];
		for(int& value : triple) {
			if(!blocks.control->Read(buffer, 8) || !DecodeValue(buffer, value))
				return SetPatchError(PatchMessage(kCorrupt));
		}
		const int a = triple[0], b = triple[1], c = triple[2];

		if(a < 0 || a > newSize - newPosition)
			return SetPatchError(PatchMessage(kCorrupt));
		if(!ReadInto(*blocks.diff, newFile, a, oldData, oldSize, oldPosition))
			return false;
		newPosition += a;
		if(__builtin_add_overflow(oldPosition, a, &oldPosition))
			return SetPatchError(PatchMessage(kCorrupt));

		if(b < 0 || b > newSize - newPosition)
			return SetPatchError(PatchMessage(kCorrupt));
		if(!ReadInto(*blocks.extra, newFile, b))
			return false;
		newPosition += b;
		if(__builtin_add_overflow(oldPosition, c, &oldPosition))
			return SetPatchError(PatchMessage(kCorrupt));
	}
	return blocks.Finish() ? true : SetPatchError(PatchMessage(kCorrupt));
}

} // namespace

bool ApplyBinaryPatch(String oldPath, String newPath, String patchPath)
{
	if(!PatchInputExists(oldPath))
		return SetPatchError(PatchMessage("File %s does not exist", oldPath));
	if(!PatchInputExists(patchPath))
		return SetPatchError(PatchMessage("File %s does not exist", patchPath));
	if(newPath.empty())
		return SetPatchError(PatchMessage("New file is empty"));

	int controlLength = 0, diffLength = 0, newSize = 0;
	if(!ReadHeader(patchPath, controlLength, diffLength, newSize))
		return false;
	Blocks blocks;
	if(!blocks.Open(patchPath, controlLength, diffLength))
		return false;
	blocks.Start(patchPath, controlLength, diffLength, newSize);

	InputBytes old;
	if(const InputRead read = ReadInput(oldPath, old); read != InputRead::Done)
		return InputFailure(read, oldPath);

	// Any file at the new path is replaced once the new file is written whole.
	NewFile newFile(newPath, newSize);
	if(!Rebuild(blocks, old, newFile, newSize) || !blocks.Close(patchPath))
		return false;
	return newFile.Commit() ? true : SetPatchError(PatchMessage("Impossible to open %s", newPath));
}

} // namespace talvex
