/*
 * Reads one bzip2 stream of the patch through libbz2's file interface. Open positions a stdio
 * stream of its own at the stream's byte offset and starts the decompressor on it, and Read asks
 * for an exact byte count. Close ends the decompressor before closing the stream it reads from.
 */
#include <Talvex/bsdiff/Bzip2FileReader.h>

#include <Talvex/bsdiff/Patch.h>
#include <Talvex/bsdiff/PatchIo.h>

namespace talvex::detail {

bool Bzip2FileReader::Open(const fw::String& patchPath, long long offset)
{
	file = OpenInputStream(patchPath);
	if(!file)
		return SetPatchError(PatchMessage("fopen(%s)", patchPath));
	if(fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
		return SetPatchError(PatchMessage("fseeko(%s, %lld)", patchPath, offset));
	int error = BZ_OK;
	bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
	return bz ? true : SetPatchError(PatchMessage("BZ2_bzReadOpen, bz2err = %d", error));
}

bool Bzip2FileReader::Read(unsigned char* out, int length)
{
	int error = BZ_OK;
	const int got = BZ2_bzRead(&error, bz, out, length);
	// A short read fails. BZ_STREAM_END still counts as success when the requested bytes end the
	// stream.
	return got == length && (error == BZ_OK || error == BZ_STREAM_END);
}

void Bzip2FileReader::CloseReader()
{
	if(bz) {
		int error;
		BZ2_bzReadClose(&error, bz);
		bz = nullptr;
	}
}

bool Bzip2FileReader::Close()
{
	CloseReader();
	if(!file)
		return true;
	const int result = std::fclose(file);
	file = nullptr;
	return result == 0;
}

} // namespace talvex::detail
