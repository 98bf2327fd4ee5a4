#include <framework/core/Stream.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/SysCalls.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace fw {

bool FileStream::Open(const String& path, Mode mode)
{
	Close();
	error = false;
	pos = 0;
	start = -1;
	appending = false;
	if(mode == READ)
		fd = OpenFileForReading(path);
	else {
		fd = OpenAt(AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
		struct stat st;
		if(fd >= 0 && (Sys().fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
			int saved = S_ISDIR(st.st_mode) ? EISDIR : errno;
			Sys().close(fd);
			fd = -1;
			errno = saved;
		}
		else if(fd >= 0) {
			appending = S_ISREG(st.st_mode);
			start = pos = appending ? int64(st.st_size) : 0;
		}
	}
	return fd >= 0;
}

void FileStream::Close()
{
	if(fd < 0)
		return;
	if(appending) {
		// The appended bytes count once they are on disk; a failed write or sync takes
		// them all back, so that the file is as it was before this stream.
		if(error || !SyncFile(fd)) {
			error = true;
			Sys().ftruncate(fd, start);
		}
		Sys().close(fd); // after a successful sync its result tells nothing new
	}
	else if(Sys().close(fd) != 0)
		error = true;
	fd = -1;
}

int64 FileStream::GetSize() const
{
	struct stat st;
	if(fd < 0)
		return 0;
	if(Sys().fstat(fd, &st) != 0) {
		error = true;
		return 0;
	}
	return int64(st.st_size);
}

size_t FileStream::Get(void* data, size_t size)
{
	if(fd < 0)
		return 0;
	ssize_t n = ReadFull(fd, data, size);
	if(n < 0) {
		error = true;
		return 0;
	}
	pos += n;
	return size_t(n);
}

void FileStream::Put(const void* data, size_t size)
{
	if(fd < 0 || error || !WriteFull(fd, data, size)) {
		error = true;
		return;
	}
	pos += int64(size);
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
