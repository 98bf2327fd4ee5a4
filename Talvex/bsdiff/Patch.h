#pragma once
// Binary diff and patch in the bsdiff 4 format ("BSDIFF40").
//
// Patch file: the magic "BSDIFF40", then three patch integers X, Y and N (the
// lengths of the compressed control and diff blocks and of the new file), then
// three independent bzip2 streams: control triples, byte differences, extra bytes.
#include <framework/core/String.h>

namespace talvex {

// The 8-byte patch integer: magnitude little-endian, sign in bit 7 of byte 7.
// Only bytes 0 to 3 and the sign bit are read back, so values are 32-bit.
void EncodeOffset(int value, unsigned char* out);
int DecodeOffset(const unsigned char* in);

// The message of the most recent failure of MakeBinaryPatch or ApplyBinaryPatch,
// empty until the first one; a success leaves it unchanged. One for the process.
bool SetPatchError(fw::String message); // stores the message, returns false
fw::String GetPatchError();

// Both functions write their result to a fresh file beside the target and rename
// it over the target only once it is complete and synced, so a failure leaves any
// file already there as it was, with nothing left behind. A target that the
// caller could not open for writing (read-only, or another user's) is refused,
// although the folder would allow the rename. A replaced file keeps its
// permission bits and, where the caller may set them, its owner and group; a
// symbolic link is written through. Replacing by rename breaks hard links: other
// names of the old file keep the old content.

// Writes a patch from which ApplyBinaryPatch rebuilds newPath out of oldPath.
// The call blocks until it is done. The suffix sort, the scan and the bzip2
// compression run partly on worker threads that only compute on memory and have
// all ended when it returns; every file access and the error text stay on the
// caller's thread.
bool MakeBinaryPatch(fw::String oldPath, fw::String newPath, fw::String patchPath);

// Rebuilds a new file from an old file and a patch. The whole patch is checked
// before the new file is written, so newPath may name the old file or the patch.
// The call blocks until it is done. The patch's bzip2 blocks are decoded on
// worker threads that only decode memory and have all ended when it returns;
// every file access and the error text stay on the caller's thread.
bool ApplyBinaryPatch(fw::String oldPath, fw::String newPath, fw::String patchPath);

} // namespace talvex
