#include <framework/core/Stream.h>

#include <framework/core/FileSystem.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

bool FileStream::Open(const String& path, Mode mode)
{
	Close();
	error = false;
	pos = 0;
	if(mode == READ)
		fd = OpenFileForReading(path);
	else {
		fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
		struct stat st;
		if(fd >= 0 && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
			close(fd);
			fd = -1;
			errno = EISDIR;
		}
	}
	if(fd >= 0 && mode == APPEND)
		pos = GetSize();
	return fd >= 0;
}

void FileStream::Close()
{
	if(fd < 0)
		return;
	if(close(fd) != 0)
		error = true;
	fd = -1;
}

int64 FileStream::GetSize() const
{
	struct stat st;
	return fd >= 0 && fstat(fd, &st) == 0 ? int64(st.st_size) : 0;
}

size_t FileStream::Get(void* data, size_t size)
{
	size_t done = 0;
	while(fd >= 0 && done < size) {
		ssize_t n = read(fd, static_cast<char*>(data) + done, size - done);
		if(n < 0 && errno == EINTR)
			continue;
		if(n < 0)
			error = true;
		if(n <= 0)
			break;
		done += size_t(n);
	}
	pos += int64(done);
	return done;
}

void FileStream::Put(const void* data, size_t size)
{
	if(fd < 0) {
		error = true;
		return;
	}
	const char* p = static_cast<const char*>(data);
	while(size > 0) {
		ssize_t n = write(fd, p, size);
		if(n < 0 && errno == EINTR)
			continue;
		if(n <= 0) {
			error = true;
			return;
		}
		p += n;
		size -= size_t(n);
		pos += n;
	}
}

int64 CopyStream(FileStream& dest, FileStream& src, int64 count)
{
	char buffer[65536];
	int64 copied = 0;
	while(copied < count) {
		size_t want = size_t(std::min<int64>(count - copied, int64(sizeof buffer)));
		size_t n = src.Get(buffer, want);
		if(n == 0)
			break;
		dest.Put(buffer, n);
		if(dest.IsError())
			break;
		copied += int64(n);
	}
	return copied;
}

} // namespace fw
