#pragma once
// Unbuffered file streams with a sticky error flag, and copying between them. They
// read and write with the loops of FileIo.h.
#include <framework/core/String.h>

#include <cstddef>

namespace fw {

class FileStream {
public:
	enum Mode {
		READ,
		APPEND
	};

	FileStream() = default;
	~FileStream() { Close(); }
	FileStream(const FileStream&) = delete;
	FileStream& operator=(const FileStream&) = delete;

	// READ opens an existing file (not a folder); APPEND creates the file when it is
	// missing (mode 0666 as the umask allows) and writes at its end. An append either
	// counts whole or not at all: Close syncs the appended bytes, and when a write or
	// the sync has failed it cuts a regular file back to its length at Open.
	bool Open(const String& path, Mode mode);
	bool IsOpen() const { return fd >= 0; }
	// Set by a failed read, write, size, sync or close; stays set until the next Open. A
	// failed write also fails every later Put.
	bool IsError() const { return error; }
	// Marks the stream failed, as a failed write would: an append is then taken back.
	void SetError() { error = true; }
	void Close();

	int64 GetSize() const; // 0 and the error flag set when it cannot be read
	int64 GetPos() const { return pos; }
	int64 GetLeft() const { return GetSize() - pos; } // bytes from here to the end

	size_t Get(void* data, size_t size); // fewer bytes at the end or on an error
	void Put(const void* data, size_t size);
	void Put(const String& s) { Put(s.data(), s.size()); }

private:
	int fd = -1;
	mutable bool error = false; // GetSize sets it too
	int64 pos = 0;
	int64 start = -1;       // the length of an appended file at Open
	bool appending = false; // APPEND on a regular file
};

struct FileIn : FileStream {
	FileIn() = default;
	explicit FileIn(const String& path) { Open(path, READ); }
};

struct FileAppend : FileStream {
	FileAppend() = default;
	explicit FileAppend(const String& path) { Open(path, APPEND); }
};

// Copies up to `count` bytes from `src` to `dest`; returns the number copied.
int64 CopyStream(FileStream& dest, FileStream& src, int64 count);

} // namespace fw
