/*
 * Wraps descriptor system calls from the Sys() table in EINTR retry loops and an owning Fd. Reads
 * build upward from ReadFull to ReadToEnd to LoadFile, which opens through OpenFileForReading and
 * sizes its buffer by fstat. The limited LoadFile caps each read so that at most limit + 1 bytes
 * ever arrive. StreamOnDescriptor stores the descriptor itself as the fopencookie cookie, and the
 * four callbacks cast it back.
 */
#include <framework/core/FileIo.h>

#include <framework/core/FileSystem.h>
#include <framework/core/SysCalls.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstdint>

namespace fw {

Fd& Fd::operator=(Fd&& other) noexcept
{
	if(this != &other)
		Reset(other.Release());
	return *this;
}

int Fd::Release()
{
	int old = fd;
	fd = -1;
	return old;
}

void Fd::Reset(int newFd)
{
	// Resetting to the same descriptor must not close it; errno is saved so a failing close does
	// not hide the caller's error.
	if(fd >= 0 && fd != newFd) {
		int saved = errno;
		Sys().close(fd);
		errno = saved;
	}
	fd = newFd;
}

bool Fd::Close()
{
	if(fd < 0)
		return true;
	// Linux frees the descriptor even when close reports an error: never retry it.
	bool ok = Sys().close(fd) == 0;
	fd = -1;
	return ok;
}

int OpenAt(int dirfd, const String& path, int flags, mode_t mode)
{
	for(;;) {
		int fd = Sys().openat(dirfd, path.c_str(), flags, mode);
		if(fd >= 0 || errno != EINTR)
			return fd;
	}
}

int DuplicateDescriptor(int fd)
{
	if(fd < 0) {
		errno = EBADF;
		return -1;
	}
	// F_DUPFD_CLOEXEC takes the lowest free descriptor and sets close-on-exec in the same call.
	return Sys().fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool SyncFile(int fd)
{
	while(Sys().fsync(fd) != 0)
		if(errno != EINTR)
			return false;
	return true;
}

ssize_t ReadFull(int fd, void* data, size_t size)
{
	size_t done = 0;
	while(done < size) {
		ssize_t n = Sys().read(fd, static_cast<char*>(data) + done, size - done);
		if(n < 0 && errno == EINTR)
			continue;
		if(n < 0)
			return -1;
		// Zero means end of input, so fewer than size bytes are returned.
		if(n == 0)
			break;
		done += size_t(n);
	}
	return ssize_t(done);
}

bool WriteFull(int fd, const void* data, size_t size)
{
	const char* p = static_cast<const char*>(data);
	while(size > 0) {
		ssize_t n = Sys().write(fd, p, size);
		if(n < 0 && errno == EINTR)
			continue;
		if(n < 0)
			return false;
		// A write of zero bytes would loop forever, so it ends the loop as ENOSPC.
		if(n == 0) {
			errno = ENOSPC;
			return false;
		}
		p += n;
		size -= size_t(n);
	}
	return true;
}

bool ReadToEnd(int fd, String& data)
{
	char buffer[65536];
	for(;;) {
		ssize_t n = ReadFull(fd, buffer, sizeof buffer);
		if(n < 0)
			return false;
		data.append(buffer, size_t(n));
		// A short count from ReadFull means end of input; a file of exactly 65536 bytes takes one
		// more read, which returns 0.
		if(size_t(n) < sizeof buffer)
			return true;
	}
}

bool LoadFile(const String& path, String& data)
{
	data.clear();
	Fd fd(OpenFileForReading(path));
	if(!fd)
		return false;
	struct stat st;
	// The size only sets the reservation; a failed fstat or a zero size still reads to the end.
	if(Sys().fstat(fd.Get(), &st) == 0 && st.st_size > 0)
		data.reserve(size_t(st.st_size));
	return ReadToEnd(fd.Get(), data);
}

bool LoadFile(const String& path, String& data, int64 limit)
{
	data.clear();
	Fd fd(OpenFileForReading(path));
	struct stat st;
	if(!fd || Sys().fstat(fd.Get(), &st) != 0)
		return false;
	if(!S_ISREG(st.st_mode) || st.st_size > limit) {
		errno = S_ISREG(st.st_mode) ? EFBIG : EINVAL;
		return false;
	}
	data.reserve(size_t(st.st_size));
	char buffer[65536];
	for(;;) {
		// No more than one byte past the limit is asked for: with limit 10 and 8 bytes read, want
		// is 3, so a growing file shows as 11 bytes and EFBIG.
		const size_t want = size_t(std::min<int64>(sizeof buffer, limit + 1 - int64(data.size())));
		ssize_t n = ReadFull(fd.Get(), buffer, want);
		if(n < 0)
			return false;
		data.append(buffer, size_t(n));
		if(int64(data.size()) > limit) {
			errno = EFBIG;
			return false;
		}
		if(size_t(n) < want)
			return true;
	}
}

namespace {

ssize_t StreamRead(void* cookie, char* buffer, size_t size)
{
	return ReadFull(int(reinterpret_cast<intptr_t>(cookie)), buffer, size);
}

ssize_t StreamWrite(void* cookie, const char* data, size_t size)
{
	// The C library takes 0 for an error here.
	return WriteFull(int(reinterpret_cast<intptr_t>(cookie)), data, size) ? ssize_t(size) : 0;
}

int StreamSeek(void* cookie, off64_t* offset, int whence)
{
	off_t at = Sys().lseek(int(reinterpret_cast<intptr_t>(cookie)), off_t(*offset), whence);
	if(at < 0)
		return -1;
	*offset = at;
	return 0;
}

int StreamClose(void* cookie)
{
	return Sys().close(int(reinterpret_cast<intptr_t>(cookie)));
}

} // namespace

std::FILE* StreamOnDescriptor(int fd, const char* mode)
{
	if(fd < 0) {
		errno = EBADF;
		return nullptr;
	}
	return fopencookie(reinterpret_cast<void*>(intptr_t(fd)), mode,
	                   cookie_io_functions_t{StreamRead, StreamWrite, StreamSeek, StreamClose});
}

mode_t NewFileMode(mode_t mode)
{
	// Clears the umask bits and keeps only the permission and special bits: 0666 with umask 022
	// gives 0644.
	return mode & ~CurrentUmask() & 07777;
}

} // namespace fw
