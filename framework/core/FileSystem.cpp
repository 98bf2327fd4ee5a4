#include <framework/core/FileSystem.h>

#include <framework/core/Path.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fw {

namespace {

enum class Kind { None, File, Folder };

Kind KindOf(const String& path)
{
	struct stat st;
	if(lstat(path.c_str(), &st) != 0)
		return Kind::None;
	if(S_ISLNK(st.st_mode)) {
		if(GetFileExt(path) == ".lnk")
			return Kind::File;
		if(stat(path.c_str(), &st) != 0)
			return Kind::File; // a dangling link is still an entry
	}
	return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
}

bool WriteAll(int fd, const char* data, size_t size)
{
	while(size > 0) {
		ssize_t n = write(fd, data, size);
		if(n < 0 && errno == EINTR)
			continue;
		if(n <= 0)
			return false;
		data += n;
		size -= size_t(n);
	}
	return true;
}

// Writes through a temporary file beside `path` and renames it into place, so that
// a failure never leaves a half-written target. `fill` writes the content to the fd.
template <class Fill>
bool ReplaceFile(const String& path, mode_t mode, Fill fill)
{
	String target = path;
	if(char real[PATH_MAX]; realpath(path.c_str(), real)) // write through a link
		target = real;
	if(access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0)
		return false;
	String temp = target + ".XXXXXX";
	int fd = mkstemp(temp.data());
	if(fd < 0)
		return false;
	bool ok = fill(fd) && fchmod(fd, mode) == 0;
	int saved = errno;
	ok = close(fd) == 0 && ok;
	if(ok && rename(temp.c_str(), target.c_str()) == 0)
		return true;
	saved = errno ? errno : saved;
	unlink(temp.c_str());
	errno = saved;
	return false;
}


bool DeleteTree(const String& path)
{
	struct stat st;
	if(lstat(path.c_str(), &st) != 0)
		return errno == ENOENT;
	if(!S_ISDIR(st.st_mode))
		return unlink(path.c_str()) == 0;
	// The names are read first so that a deep tree does not hold one open folder per level.
	std::vector<String> names;
	if(DIR* dir = opendir(path.c_str())) {
		while(dirent* e = readdir(dir))
			if(String name = e->d_name; name != "." && name != "..")
				names.push_back(name);
		closedir(dir);
	}
	for(const String& name : names)
		DeleteTree(AppendFileName(path, name));
	return rmdir(path.c_str()) == 0;
}

} // namespace

bool FileExists(const String& path)
{
	return KindOf(path) == Kind::File;
}

bool DirectoryExists(const String& path)
{
	return KindOf(path) == Kind::Folder;
}

bool FileCopy(const String& from, const String& to)
{
	int in = OpenFileForReading(from);
	if(in < 0)
		return false;
	struct stat st;
	fstat(in, &st);
	bool ok = ReplaceFile(to, st.st_mode & 0777, [&](int out) {
		char buffer[65536];
		for(;;) {
			ssize_t n = read(in, buffer, sizeof buffer);
			if(n < 0 && errno == EINTR)
				continue;
			if(n < 0)
				return false;
			if(n == 0)
				break;
			if(!WriteAll(out, buffer, size_t(n)))
				return false;
		}
		const timespec times[2] = {st.st_atim, st.st_mtim};
		return futimens(out, times) == 0;
	});
	int saved = errno;
	close(in);
	errno = saved;
	return ok;
}

bool FileMove(const String& from, const String& to)
{
	struct stat st;
	if(lstat(to.c_str(), &st) == 0) {
		errno = EEXIST;
		return false;
	}
	return rename(from.c_str(), to.c_str()) == 0;
}

bool FileDelete(const String& path)
{
	struct stat st;
	if(lstat(path.c_str(), &st) != 0)
		return false;
	if(S_ISDIR(st.st_mode)) {
		errno = EISDIR;
		return false;
	}
	if(!S_ISLNK(st.st_mode) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
		return false;
	return unlink(path.c_str()) == 0;
}

bool DirectoryCreate(const String& path)
{
	return mkdir(path.c_str(), 0777) == 0;
}

bool DirectoryDelete(const String& path)
{
	return rmdir(path.c_str()) == 0;
}

bool RealizePath(const String& path)
{
	String dir = GetFileDirectory(path);
	for(size_t i = dir.find('/', 1); i != String::npos; i = dir.find('/', i + 1)) {
		String part = dir.substr(0, i);
		if(part.back() == '/') // a repeated separator
			continue;
		if(!DirectoryExists(part) && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
			return false;
	}
	return dir.empty() || DirectoryExists(dir);
}

bool DeleteFolderDeep(const String& path)
{
	return !path.empty() && DeleteTree(path);
}

String LoadFile(const String& path)
{
	int fd = OpenFileForReading(path);
	if(fd < 0)
		return String();
	String data;
	char buffer[65536];
	for(;;) {
		ssize_t n = read(fd, buffer, sizeof buffer);
		if(n < 0 && errno == EINTR)
			continue;
		if(n < 0) {
			data.clear(); // a file read in part is not the file
			break;
		}
		if(n == 0)
			break;
		data.append(buffer, size_t(n));
	}
	close(fd);
	return data;
}

bool SaveFile(const String& path, const String& data)
{
	struct stat st;
	mode_t mode = stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0666 & ~CurrentUmask();
	return ReplaceFile(path, mode, [&](int fd) { return WriteAll(fd, data.data(), data.size()); });
}

int64 GetFileLength(const String& path)
{
	struct stat st;
	if(stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
		return -1;
	return st.st_size;
}

String GetSymLinkPath(const String& path)
{
	char buffer[PATH_MAX];
	ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
	if(n <= 0)
		return String();
	String target(buffer, size_t(n));
	if(target[0] == '/')
		return target;
	String folder = GetFileDirectory(path);
	return folder + target;
}

mode_t CurrentUmask()
{
	FILE* f = std::fopen("/proc/self/status", "r");
	mode_t mask = 022;
	if(f) {
		char line[256];
		while(std::fgets(line, sizeof line, f))
			if(unsigned value; std::sscanf(line, "Umask: %o", &value) == 1) {
				mask = mode_t(value & 0777);
				break;
			}
		std::fclose(f);
	}
	return mask;
}

int OpenFileForReading(const String& path)
{
	// O_NONBLOCK only for the open itself, so that a pipe cannot stall it.
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if(fd < 0)
		return -1;
	struct stat st;
	int refused = 0;
	if(fstat(fd, &st) != 0)
		refused = errno;
	else if(S_ISDIR(st.st_mode))
		refused = EISDIR;
	else if(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
		refused = EINVAL;
	else if(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
		refused = errno;
	if(refused) {
		close(fd);
		errno = refused;
		return -1;
	}
	return fd;
}

} // namespace fw
