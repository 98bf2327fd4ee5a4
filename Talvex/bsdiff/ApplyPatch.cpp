#include <Talvex/bsdiff/Bzip2FileReader.h>
#include <Talvex/bsdiff/ParallelBzip2Reader.h>
#include <Talvex/bsdiff/Patch.h>
#include <Talvex/bsdiff/PatchIo.h>
#include <Talvex/bsdiff/WorkerThreads.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The new file grows as its bytes arrive, up to the length that the header
// promises: a small patch that claims gigabytes gets no gigabytes before its
// streams deliver them. Files up to the first reservation get one allocation.
constexpr size_t kFirstReservation = size_t(1) << 24;
constexpr int kReadChunk = 1 << 20;

class NewData {
public:
	explicit NewData(int newSize)
		: limit(static_cast<size_t>(newSize) + 1)
	{
	}
	NewData(const NewData&) = delete;
	NewData& operator=(const NewData&) = delete;
	~NewData() { std::free(bytes); }

	unsigned char* data() { return bytes; }

	bool Reserve(size_t needed)
	{
		if(needed <= capacity)
			return true;
		const size_t grown = std::min(limit, std::max(needed, capacity * 2));
		auto* moved = static_cast<unsigned char*>(std::realloc(bytes, grown));
		if(!moved)
			return false;
		bytes = moved;
		capacity = grown;
		return true;
	}

private:
	unsigned char* bytes = nullptr;
	size_t capacity = 0;
	size_t limit;
};

// Reads `length` bytes of a block to the new position, in chunks so that the
// buffer only grows by what the stream has given.
bool ReadInto(ParallelBzip2Reader& block, NewData& nw, int position, int length)
{
	for(int done = 0; done < length;) {
		const int chunk = std::min(length - done, kReadChunk);
		if(!nw.Reserve(static_cast<size_t>(position) + done + chunk))
			return SetPatchError(PatchMessage("Not enough memory"));
		if(!block.Read(nw.data() + position + done, chunk))
			return SetPatchError(PatchMessage(kCorrupt));
		done += chunk;
	}
	return true;
}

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

// The three blocks: each on a stream of its own positioned at its start, and
// with more than one core decoded on worker threads from a copy of the patch in
// memory. On one core they are read in order, as bspatch reads them.
struct Blocks {
	Bzip2FileReader controlFile, diffFile, extraFile;
	String patch;
	std::optional<ParallelBzip2Reader> control, diff, extra;

	bool Open(const String& patchPath, int controlLength, int diffLength)
	{
		// Offsets are sums of two or three 31-bit values: 64-bit, so they cannot wrap.
		return controlFile.Open(patchPath, 32) && diffFile.Open(patchPath, 32LL + controlLength) &&
		       extraFile.Open(patchPath, 32LL + controlLength + diffLength);
	}

	// Starts the decoding. A patch that cannot be read whole here is read in
	// order through the streams, which then meet whatever went wrong.
	void Start(const String& patchPath, int controlLength, int diffLength, int newSize)
	{
		const int threads = WorkerThreads();
		const bool whole = threads > 1 && ReadInput(patchPath, patch);
		const auto* bytes = reinterpret_cast<const unsigned char*>(patch.data());
		auto reader = [&](std::optional<ParallelBzip2Reader>& slot, Bzip2FileReader& file, long long offset,
		                  size_t outputLimit) {
			const bool inside = whole && offset <= static_cast<long long>(patch.size());
			slot.emplace(file, inside ? bytes + offset : nullptr, inside ? patch.size() - offset : 0, outputLimit,
			             Window(threads));
		};
		// No diff or extra block can be used beyond the new file's length.
		reader(control, controlFile, 32, SIZE_MAX);
		reader(diff, diffFile, 32LL + controlLength, static_cast<size_t>(newSize));
		reader(extra, extraFile, 32LL + controlLength + diffLength, static_cast<size_t>(newSize));
	}

	// Blocks decoded ahead per stream: the three streams are read side by side.
	static int Window(int threads) { return std::clamp(threads / 2, 1, 4); }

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
bool Rebuild(Blocks& blocks, const String& old, NewData& nw, int newSize)
{
	const auto* oldData = reinterpret_cast<const unsigned char*>(old.data());
	const int oldSize = static_cast<int>(old.size());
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
		if(!ReadInto(*blocks.diff, nw, newPosition, a))
			return false;
		AddOld(nw.data() + newPosition, a, oldPosition, oldData, oldSize);
		newPosition += a;
		if(__builtin_add_overflow(oldPosition, a, &oldPosition))
			return SetPatchError(PatchMessage(kCorrupt));

		if(b < 0 || b > newSize - newPosition)
			return SetPatchError(PatchMessage(kCorrupt));
		if(!ReadInto(*blocks.extra, nw, newPosition, b))
			return false;
		newPosition += b;
		if(__builtin_add_overflow(oldPosition, c, &oldPosition))
			return SetPatchError(PatchMessage(kCorrupt));
	}
	return blocks.Finish() ? true : SetPatchError(PatchMessage(kCorrupt));
}

// Replaces any file at the new path with the new file, once it is written whole.
bool SaveNewFile(const String& newPath, NewData& nw, int newSize)
{
	fw::FileReplacement output(newPath);
	if(!output.Open() || !output.Write(nw.data(), static_cast<size_t>(newSize)) || !output.Commit())
		return SetPatchError(PatchMessage("Impossible to open %s", newPath));
	return true;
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

	String old;
	if(!ReadInput(oldPath, old))
		return SetPatchError(PatchMessage("Error opening %s", oldPath));

	NewData nw(newSize);
	if(!nw.Reserve(std::min<size_t>(static_cast<size_t>(newSize) + 1, kFirstReservation)))
		return SetPatchError(PatchMessage("Not enough memory"));

	return Rebuild(blocks, old, nw, newSize) && blocks.Close(patchPath) && SaveNewFile(newPath, nw, newSize);
}

} // namespace talvex
