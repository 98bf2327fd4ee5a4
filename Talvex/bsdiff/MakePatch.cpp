#include <Talvex/bsdiff/Patch.h>
#include <Talvex/bsdiff/PatchIo.h>
#include <Talvex/bsdiff/SuffixSort.h>

#include <bzlib.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace talvex {

using fw::String;
using namespace detail;

namespace {

// The patch file being written, with at most one bzip2 stream open on it. Whatever
// is still open when a step fails is given up here.
struct PatchWriter {
	FILE* file = nullptr;
	BZFILE* bz = nullptr;

	~PatchWriter()
	{
		if(bz) {
			// libbz2 keeps (and leaks) a write handle whose file shows an error,
			// even when told to abandon it; nothing more is written either way.
			std::clearerr(file);
			int error;
			BZ2_bzWriteClose(&error, bz, 1, nullptr, nullptr);
		}
		if(file)
			std::fclose(file);
	}

	bool OpenStream()
	{
		int error = BZ_OK;
		bz = BZ2_bzWriteOpen(&error, file, 9, 0, 0);
		return bz ? true : SetPatchError(PatchMessage("BZ2_bzWriteOpen, bz2err = %d", error));
	}

	bool Write(const unsigned char* data, int length)
	{
		int error = BZ_OK;
		BZ2_bzWrite(&error, bz, const_cast<unsigned char*>(data), length);
		return error == BZ_OK ? true : SetPatchError(PatchMessage("BZ2_bzWrite, bz2err = %d", error));
	}

	bool WriteOffset(int value)
	{
		unsigned char buffer[8];
		EncodeOffset(value, buffer);
		return Write(buffer, 8);
	}

	bool CloseStream()
	{
		int error = BZ_OK;
		BZ2_bzWriteClose(&error, bz, 0, nullptr, nullptr);
		if(error != BZ_OK) // the handle is released only by a close that succeeds
			return SetPatchError(PatchMessage("BZ2_bzWriteClose, bz2err = %d", error));
		bz = nullptr;
		return true;
	}

	// One block: a bzip2 stream holding the whole buffer.
	bool WriteBlock(const unsigned char* data, int length)
	{
		return OpenStream() && Write(data, length) && CloseStream();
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

// The scan state: the inputs, the suffix array and the two blocks it fills.
struct Scan {
	const unsigned char* old;
	int oldSize;
	const unsigned char* nw;
	int newSize;
	const int* I;
	unsigned char* diff;
	int diffLength = 0;
	unsigned char* extra;
	int extraLength = 0;

	// Emits one control triple per stretch of the new file that approximately
	// matches the old file, as the published bsdiff 4 scan does.
	bool Run(PatchWriter& out)
	{
		int scan = 0, length = 0, position = 0;
		int lastScan = 0, lastPosition = 0, lastOffset = 0;
		while(scan < newSize) {
			int oldScore = 0;
			scan += length;
			for(int scored = scan; scan < newSize; scan++) {
				length = SearchLongestMatch(I, old, oldSize, nw + scan, newSize - scan, 0, oldSize, &position);
				for(; scored < scan + length; scored++)
					if(static_cast<long long>(scored) + lastOffset < oldSize && old[scored + lastOffset] == nw[scored])
						oldScore++;
				if((length == oldScore && length != 0) || length > oldScore + 8)
					break;
				if(static_cast<long long>(scan) + lastOffset < oldSize && old[scan + lastOffset] == nw[scan])
					oldScore--;
			}
			if(length == oldScore && scan != newSize)
				continue;

			// Scores are 2 s - L: twice a count of up to 2^31 - 1 bytes needs 64 bits.
			int forward = 0;
			for(int i = 0, s = 0, best = 0; lastScan + i < scan && lastPosition + i < oldSize;) {
				if(old[lastPosition + i] == nw[lastScan + i])
					s++;
				i++;
				if(2LL * s - i > 2LL * best - forward) {
					best = s;
					forward = i;
				}
			}

			int backward = 0;
			if(scan < newSize) {
				for(int i = 1, s = 0, best = 0; scan >= lastScan + i && position >= i; i++) {
					if(old[position - i] == nw[scan - i])
						s++;
					if(2LL * s - i > 2LL * best - backward) {
						best = s;
						backward = i;
					}
				}
			}

			if(lastScan + forward > scan - backward) {
				const int overlap = (lastScan + forward) - (scan - backward);
				int s = 0, best = 0, split = 0;
				for(int i = 0; i < overlap; i++) {
					if(nw[lastScan + forward - overlap + i] == old[lastPosition + forward - overlap + i])
						s++;
					if(nw[scan - backward + i] == old[position - backward + i])
						s--;
					if(s > best) {
						best = s;
						split = i + 1;
					}
				}
				forward += split - overlap;
				backward -= split;
			}

			for(int i = 0; i < forward; i++)
				diff[diffLength + i] = static_cast<unsigned char>(nw[lastScan + i] - old[lastPosition + i]);
			diffLength += forward;
			const int extraPart = (scan - backward) - (lastScan + forward);
			if(extraPart > 0)
				std::memcpy(extra + extraLength, nw + lastScan + forward, static_cast<size_t>(extraPart));
			extraLength += extraPart;

			if(!out.WriteOffset(forward) || !out.WriteOffset(extraPart) ||
			   !out.WriteOffset((position - backward) - (lastPosition + forward)))
				return false;

			lastScan = scan - backward;
			lastPosition = position - backward;
			lastOffset = position - scan;
		}
		return true;
	}
};

bool WriteHeader(FILE* file, const unsigned char* header, const String& patchPath)
{
	return std::fwrite(header, 32, 1, file) == 1 ? true : SetPatchError(PatchMessage("fwrite(%s)", patchPath));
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

	MallocBuffer old;
	int oldSize = 0;
	if(!ReadWholeFile(oldPath, old, oldSize))
		return SetPatchError(PatchMessage("Error opening %s", oldPath));

	// The sort indexes n + 1 suffixes with int, so n + 1 must fit one.
	MallocBuffer I, V;
	if(oldSize == INT_MAX || !I.Allocate((static_cast<size_t>(oldSize) + 1) * sizeof(int)) ||
	   !V.Allocate((static_cast<size_t>(oldSize) + 1) * sizeof(int)))
		return SetPatchError(PatchMessage("Not enough memory"));
	const int* suffixes = reinterpret_cast<int*>(I.data);
	SuffixSort(reinterpret_cast<int*>(I.data), reinterpret_cast<int*>(V.data), old.data, oldSize);
	V.Release();

	MallocBuffer nw;
	int newSize = 0;
	if(!ReadWholeFile(newPath, nw, newSize))
		return SetPatchError(PatchMessage("Error opening %s", newPath));

	MallocBuffer diff, extra;
	if(!diff.Allocate(static_cast<size_t>(newSize) + 1) || !extra.Allocate(static_cast<size_t>(newSize) + 1))
		return SetPatchError(PatchMessage("Not enough memory"));

	OutputFile output(patchPath);
	PatchWriter out;
	const int fd = output.Open();
	if(fd >= 0 && !(out.file = fdopen(fd, "wb")))
		close(fd);
	if(!out.file)
		return SetPatchError(PatchMessage("Error opening %s", patchPath));

	unsigned char header[32];
	std::memcpy(header, "BSDIFF40", 8);
	EncodeOffset(0, header + 8);
	EncodeOffset(0, header + 16);
	EncodeOffset(newSize, header + 24);
	if(!WriteHeader(out.file, header, patchPath))
		return false;

	Scan scan{old.data, oldSize, nw.data, newSize, suffixes, diff.data, 0, extra.data, 0};
	long long controlEnd = 0, diffEnd = 0, extraEnd = 0;
	if(!out.OpenStream() || !scan.Run(out) || !out.CloseStream() || !out.Position(controlEnd))
		return false;
	EncodeOffset(static_cast<int>(controlEnd - 32), header + 8);
	if(!out.WriteBlock(scan.diff, scan.diffLength) || !out.Position(diffEnd))
		return false;
	EncodeOffset(static_cast<int>(diffEnd - controlEnd), header + 16);
	if(!out.WriteBlock(scan.extra, scan.extraLength) || !out.Position(extraEnd))
		return false;

	if(fseeko(out.file, 0, SEEK_SET) != 0)
		return SetPatchError(PatchMessage("fseeko"));
	if(!WriteHeader(out.file, header, patchPath))
		return false;
	const int closed = std::fclose(out.file);
	out.file = nullptr;
	if(closed != 0)
		return SetPatchError(PatchMessage("fclose"));
	if(!output.Commit())
		return SetPatchError(PatchMessage("Error opening %s", patchPath));
	return true;
}

} // namespace talvex
