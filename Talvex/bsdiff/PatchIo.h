#pragma once
// File and message helpers shared by MakeBinaryPatch and ApplyBinaryPatch; internal.
// All file access goes through framework/core's file toolkit.
#include <Talvex/bsdiff/PageMemory.h>

#include <framework/core/FileReplace.h>
#include <framework/core/String.h>

#include <cstdio>

namespace talvex::detail {

// Messages: the text through the translation lookup, then its one placeholder
// (or two, for "%s" and "%lld") filled in.
fw::String PatchMessage(const char* text);
fw::String PatchMessage(const char* text, const fw::String& arg);
fw::String PatchMessage(const char* text, int arg);
fw::String PatchMessage(const char* text, const fw::String& arg, long long offset);

// True for an existing file that is not a folder.
bool PatchInputExists(const fw::String& path);

// A file's bytes, in pages of their own: read straight in, never cleared first.
struct InputBytes {
	PageBytes pages;
	size_t size = 0;
	const unsigned char* data() const { return pages.get(); }
};

// The whole file, when it is a regular file shorter than 2^31 bytes that can be
// read, up to the size it has when opened. Anything else (a folder, a device, a
// named pipe, which is refused without waiting for a writer) is Unreadable;
// NoMemory when no pages can be had for the bytes.
enum class InputRead {
	Done,
	Unreadable,
	NoMemory,
};
InputRead ReadInput(const fw::String& path, InputBytes& data);
// Tells why `path` was not read: "Not enough memory" or "Error opening %s".
// Returns false.
bool InputFailure(InputRead read, const fw::String& path);

// A C stream (for bzip2) reading the file from its start; null when it cannot be
// opened. Large reads, as bzip2 takes its input in pieces.
std::FILE* OpenInputStream(const fw::String& path);

// A C stream on the replacement's temporary file, on a descriptor of its own, so
// that closing the stream leaves the replacement able to commit. Null on failure.
std::FILE* OpenOutputStream(fw::FileReplacement& output);

} // namespace talvex::detail
