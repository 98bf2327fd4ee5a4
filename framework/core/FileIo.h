#pragma once
// Descriptor I/O: a descriptor that closes itself, the read and write loops, and the
// whole-file read. All of it goes through the system-call table (SysCalls.h).
#include <framework/core/String.h>

#include <cstddef>
#include <cstdio>
#include <sys/types.h>

namespace fw {

// Owns one descriptor and closes it when it goes; -1 holds none.
class Fd {
public:
	Fd() = default;
	explicit Fd(int fd) : fd(fd) {}
	~Fd() { Reset(); }
	Fd(Fd&& other) noexcept : fd(other.Release()) {}
	Fd& operator=(Fd&& other) noexcept;
	Fd(const Fd&) = delete;
	Fd& operator=(const Fd&) = delete;

	int Get() const { return fd; }
	explicit operator bool() const { return fd >= 0; }
	int Release();              // the descriptor, no longer owned
	void Reset(int newFd = -1); // closes the old one, keeping errno as it was
	bool Close();               // closes now; false (errno set) when the close fails

private:
	int fd = -1;
};

// openat(2) through the table, tried again after EINTR; the descriptor or -1.
int OpenAt(int dirfd, const String& path, int flags, mode_t mode = 0);

// fsync(2) through the table, tried again after EINTR.
bool SyncFile(int fd);

// A second descriptor for the open file of `fd`, closed on exec; -1 (errno set) on a
// failure or when `fd` is -1.
int DuplicateDescriptor(int fd);

// Reads `size` bytes, fewer only at the end of the input, retrying after EINTR and
// short counts. The number of bytes read, or -1 on an error (errno set).
ssize_t ReadFull(int fd, void* data, size_t size);

// Writes all `size` bytes, retrying after EINTR and short counts. False on an error
// (errno set; a write that makes no progress counts as ENOSPC).
bool WriteFull(int fd, const void* data, size_t size);
inline bool WriteFull(int fd, const String& data) { return WriteFull(fd, data.data(), data.size()); }

// Appends everything from the descriptor's position to its end to `data`; false on a
// read error (what was read before it stays in `data`).
bool ReadToEnd(int fd, String& data);

// The whole-file read. True with every byte of the file in `data`; false when the
// file cannot be opened (OpenFileForReading) or read, `data` then holding the bytes
// read before the error.
bool LoadFile(const String& path, String& data);
// The same for a regular file of at most `limit` bytes: anything else is refused,
// EINVAL for what is not a regular file (a device, say) and EFBIG for a larger file.
// At most limit + 1 bytes are ever read, so a file that grows while it is read cannot
// fill the memory.
bool LoadFile(const String& path, String& data, int64 limit);

// A C stream (for libraries that take a FILE*, such as bzip2's) over `fd`, whose reads,
// writes, seeks and close go through the loops above and the system-call table.
// `mode` as for fdopen ("rb", "wb"). fclose closes `fd`; null when no stream can be
// made (`fd` is then still the caller's).
std::FILE* StreamOnDescriptor(int fd, const char* mode);

// The mode bits a new file gets: 0666 (or `mode`) as the process's umask allows.
mode_t NewFileMode(mode_t mode = 0666);

} // namespace fw
