#pragma once
// One bzip2 stream of a patch file, read in order by libbz2 from its own C
// stream positioned at the stream's start; internal.
#include <framework/core/String.h>

#include <bzlib.h>
#include <cstdio>

namespace talvex::detail {

class Bzip2FileReader {
public:
	Bzip2FileReader() = default;
	Bzip2FileReader(const Bzip2FileReader&) = delete;
	Bzip2FileReader& operator=(const Bzip2FileReader&) = delete;
	~Bzip2FileReader() { Close(); }

	// Opens the patch file at `offset`; false with the patch error set.
	bool Open(const fw::String& patchPath, long long offset);

	// Exactly `length` bytes, or false.
	bool Read(unsigned char* out, int length);

	void CloseReader();
	// False when the stream does not close cleanly.
	bool Close();

private:
	std::FILE* file = nullptr;
	BZFILE* bz = nullptr;
};

} // namespace talvex::detail
