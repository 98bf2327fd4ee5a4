#pragma once
// File and message helpers shared by MakeBinaryPatch and ApplyBinaryPatch; internal.
#include <framework/core/String.h>

#include <cstdio>
#include <cstdlib>

namespace talvex::detail {

// Messages: the text through the translation lookup, then its one placeholder
// (or two, for "%s" and "%lld") filled in.
fw::String PatchMessage(const char* text);
fw::String PatchMessage(const char* text, const fw::String& arg);
fw::String PatchMessage(const char* text, int arg);
fw::String PatchMessage(const char* text, const fw::String& arg, long long offset);

// True for an existing file that is not a folder.
bool PatchInputExists(const fw::String& path);

// A malloc'd buffer, released when it goes out of scope.
struct MallocBuffer {
	unsigned char* data = nullptr;
	MallocBuffer() = default;
	MallocBuffer(const MallocBuffer&) = delete;
	MallocBuffer& operator=(const MallocBuffer&) = delete;
	~MallocBuffer() { std::free(data); }
	bool Allocate(size_t size); // false when it cannot be had
	void Release();
};

// Opens an input without waiting: a named pipe with no writer would otherwise
// block the open (and the call) for good. -1 or null when it cannot be opened.
int OpenInput(const fw::String& path);
std::FILE* OpenInputStream(const fw::String& path);

// Reads the whole file into a buffer one byte longer than the file. False when
// the file cannot be opened, sized or read whole, or is 2^31 bytes or longer.
bool ReadWholeFile(const fw::String& path, MallocBuffer& buffer, int& size);

// The file that a call writes. Its bytes go to a fresh file beside the target
// and replace the target only at Commit, so a failure leaves the target as it
// was and no partial file behind. A target that exists but is not a regular file
// (a device such as /dev/null, a dangling link) is written in place, as there is
// nothing a rename could safely replace; so is an existing file in a folder
// where no new file can be made.
class OutputFile {
public:
	explicit OutputFile(fw::String path);
	OutputFile(const OutputFile&) = delete;
	OutputFile& operator=(const OutputFile&) = delete;
	~OutputFile(); // removes the fresh file unless committed

	// A descriptor open for writing, or -1. The caller closes it before Commit.
	int Open();
	// Puts the written file in the target's place; false when that fails.
	bool Commit();

private:
	fw::String target;    // the file to replace (a link already followed)
	fw::String temporary; // empty when writing in place
	int permissions = -1; // of the file being replaced, kept for its successor
	bool committed = false;
};

} // namespace talvex::detail
