#include <Talvex/bsdiff/PatchIo.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Format.h>
#include <framework/core/Translate.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvex::detail {

using fw::String;

namespace {

String FolderOf(const String& path)
{
	const size_t slash = path.rfind('/');
	if(slash == String::npos)
		return String();
	return path.substr(0, slash + 1);
}

// A pipe with no reader would block the open for good: it fails instead. Once
// open, writes wait as usual.
int OpenInPlaceWithoutWaiting(const String& path, int flags)
{
	const int fd = open(path.c_str(), flags | O_NONBLOCK, 0666);
	if(fd >= 0)
		fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	return fd;
}

} // namespace

String PatchMessage(const char* text) { return fw::t_(text); }

String PatchMessage(const char* text, const String& arg) { return fw::Format(fw::t_(text), arg); }

String PatchMessage(const char* text, int arg) { return fw::Format(fw::t_(text), arg); }

String PatchMessage(const char* text, const String& arg, long long offset)
{
	return fw::Format(fw::t_(text), arg, static_cast<fw::int64>(offset));
}

bool PatchInputExists(const String& path) { return fw::FileExists(path); }

bool MallocBuffer::Allocate(size_t size)
{
	Release();
	data = static_cast<unsigned char*>(std::malloc(size));
	return data != nullptr;
}

void MallocBuffer::Release()
{
	std::free(data);
	data = nullptr;
}

int OpenInput(const String& path) { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

std::FILE* OpenInputStream(const String& path)
{
	const int fd = OpenInput(path);
	if(fd < 0)
		return nullptr;
	std::FILE* file = fdopen(fd, "rb");
	if(!file)
		close(fd);
	return file;
}

bool ReadWholeFile(const String& path, MallocBuffer& buffer, int& size)
{
	// A pipe or other unseekable input fails at the size below.
	const int fd = OpenInput(path);
	if(fd < 0)
		return false;
	const off_t length = lseek(fd, 0, SEEK_END);
	if(length < 0 || length > INT_MAX || !buffer.Allocate(static_cast<size_t>(length) + 1) ||
	   lseek(fd, 0, SEEK_SET) != 0) {
		close(fd);
		buffer.Release();
		return false;
	}
	size = static_cast<int>(length);
	size_t missing = static_cast<size_t>(length);
	while(missing > 0) {
		const ssize_t got = read(fd, buffer.data + (size - missing), missing);
		if(got <= 0)
			break;
		missing -= static_cast<size_t>(got);
	}
	if(close(fd) == -1 || missing > 0) {
		buffer.Release();
		return false;
	}
	return true;
}

OutputFile::OutputFile(String path)
	: target(std::move(path))
{
}

OutputFile::~OutputFile()
{
	if(!committed && !temporary.empty())
		unlink(temporary.c_str());
}

int OutputFile::Open()
{
	const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
	struct stat st;
	if(lstat(target.c_str(), &st) == 0) {
		if(S_ISLNK(st.st_mode)) {
			// Replace what the link points to, not the link.
			char* resolved = realpath(target.c_str(), nullptr);
			if(!resolved)
				return open(target.c_str(), flags, 0666);
			target = resolved;
			std::free(resolved);
			if(stat(target.c_str(), &st) != 0)
				return -1;
		}
		if(S_ISDIR(st.st_mode)) {
			errno = EISDIR;
			return -1;
		}
		if(!S_ISREG(st.st_mode))
			return OpenInPlaceWithoutWaiting(target, flags);
		permissions = static_cast<int>(st.st_mode & 07777);
	}
	const String folder = FolderOf(target);
	unsigned long long seed = static_cast<unsigned long long>(getpid()) << 32 ^
	                          static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
	for(int attempt = 0; attempt < 100; attempt++) {
		seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
		char name[32];
		std::snprintf(name, sizeof name, ".tmp-%012llx", (seed >> 16) & 0xffffffffffffULL);
		String candidate = folder + name;
		const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if(fd >= 0) {
			temporary = std::move(candidate);
			if(permissions >= 0)
				fchmod(fd, static_cast<mode_t>(permissions));
			return fd;
		}
		if(errno != EEXIST)
			break;
	}
	// A folder that takes no new file may still hold a writable target: write
	// that in place, as there is no other way.
	if(permissions >= 0)
		return open(target.c_str(), flags, 0666);
	return -1;
}

bool OutputFile::Commit()
{
	if(temporary.empty())
		return committed = true;
	if(rename(temporary.c_str(), target.c_str()) != 0)
		return false;
	return committed = true;
}

} // namespace talvex::detail
