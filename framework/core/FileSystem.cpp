/*
 * Path-level file operations over the Sys() table. Copies and saves go through FileReplacement, so
 * a target is replaced whole or not at all. Deep deletion opens the parent folder and hands the
 * last name to DeleteTreeAt. OpenFileForReading is the shared opener for LoadFile and the copies.
 */
#include <framework/core/FileSystem.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileReplace.h>
#include <framework/core/FolderAt.h>
#include <framework/core/Path.h>
#include <framework/core/SysCalls.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>

namespace fw {

namespace {

enum class Kind {
	None,
	File,
	Folder
};

Kind KindOf(const String& path)
{
	struct stat st;
	if(Sys().fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		return Kind::None;
	if(S_ISLNK(st.st_mode)) {
		// A link named with the .lnk extension counts as a file without being followed.
		if(GetFileExt(path) == ".lnk")
			return Kind::File;
		// Otherwise the link is followed, so a link to a folder counts as a folder.
		if(Sys().fstatat(AT_FDCWD, path.c_str(), &st, 0) != 0)
			return Kind::File; // a dangling link is still an entry
	}
	return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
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

bool RealDirectoryExists(const String& path)
{
	struct stat st;
	return Sys().fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool CopyFile(const String& from, const String& to, bool noReplace)
{
	Fd in(OpenFileForReading(from));
	struct stat st;
	if(!in || Sys().fstat(in.Get(), &st) != 0)
		return false;
	FileReplacement out(to);
	if(noReplace)
		out.SetNoReplace();
	if(!out.Open())
		return false;
	// Only the 0777 bits of the source are kept: setuid, setgid and sticky bits are dropped.
	out.SetMode(st.st_mode & 0777);
	out.SetTimes(st.st_atim, st.st_mtim);
	char buffer[65536];
	for(;;) {
		ssize_t n = ReadFull(in.Get(), buffer, sizeof buffer);
		if(n < 0 || !out.Write(buffer, size_t(n)))
			return false; // the replacement removes its temporary
		if(size_t(n) < sizeof buffer)
			break;
	}
	return out.Commit();
}

} // namespace

bool FileCopy(const String& from, const String& to)
{
	return CopyFile(from, to, false);
}

bool FileCopyNoReplace(const String& from, const String& to)
{
	return CopyFile(from, to, true);
}

bool FileMove(const String& from, const String& to)
{
	return RenameNoReplace(AT_FDCWD, from, AT_FDCWD, to);
}

bool FileDelete(const String& path)
{
	struct stat st;
	if(Sys().fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		return false;
	if(S_ISDIR(st.st_mode)) {
		errno = EISDIR;
		return false;
	}
	// A link is removed whatever its target allows; any other entry needs write access for the
	// effective user.
	if(!S_ISLNK(st.st_mode) && Sys().faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
		return false;
	return Sys().unlinkat(AT_FDCWD, path.c_str(), 0) == 0;
}

bool DirectoryCreate(const String& path)
{
	return Sys().mkdirat(AT_FDCWD, path.c_str(), 0777) == 0;
}

bool DirectoryDelete(const String& path)
{
	return Sys().unlinkat(AT_FDCWD, path.c_str(), AT_REMOVEDIR) == 0;
}

bool RealizePath(const String& path)
{
	String dir = GetFileDirectory(path);
	// Each prefix ending before a '/' is created in turn, shallowest first; searching from 1 keeps
	// the root slash of an absolute path from giving an empty prefix.
	for(size_t i = dir.find('/', 1); i != String::npos; i = dir.find('/', i + 1)) {
		String part = dir.substr(0, i);
		if(part.back() == '/') // a repeated separator
			continue;
		// EEXIST is accepted because another process may create the folder between the test and
		// mkdirat.
		if(!DirectoryExists(part) && Sys().mkdirat(AT_FDCWD, part.c_str(), 0777) != 0 && errno != EEXIST)
			return false;
	}
	return dir.empty() || DirectoryExists(dir);
}

bool DeleteFolderDeep(const String& path)
{
	String item = path;
	while(item.size() > 1 && item.back() == '/')
		item.pop_back();
	String name = GetFileName(item);
	if(name.empty() || name == "." || name == "..") {
		errno = EINVAL;
		return false;
	}
	// The folders above the item are the caller's path and resolve as the system
	// resolves them; from the item down, the walk follows no link.
	Fd parent(OpenFolder(item.size() > name.size() ? GetFileFolder(item) : String(".")));
	if(!parent)
		return errno == ENOENT;
	return DeleteTreeAt(parent.Get(), name);
}

String LoadFile(const String& path)
{
	String data;
	if(!LoadFile(path, data))
		data.clear(); // a file read in part is not the file
	return data;
}

bool SaveFile(const String& path, const String& data)
{
	FileReplacement out(path);
	return out.Open() && out.Write(data) && out.Commit();
}

bool SaveNewFile(const String& path, const String& data)
{
	FileReplacement out(path);
	out.SetNoReplace();
	return out.Open() && out.Write(data) && out.Commit();
}

int64 GetFileLength(const String& path)
{
	struct stat st;
	// Links are followed; a folder has no length and gives -1, like a failed look.
	if(Sys().fstatat(AT_FDCWD, path.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode))
		return -1;
	return st.st_size;
}

String GetSymLinkPath(const String& path)
{
	char buffer[PATH_MAX];
	ssize_t n = Sys().readlinkat(AT_FDCWD, path.c_str(), buffer, sizeof buffer);
	if(n <= 0)
		return String();
	String target(buffer, size_t(n));
	// A relative link target is read against the link's folder, not the current one.
	if(target[0] == '/')
		return target;
	String folder = GetFileDirectory(path);
	return folder + target;
}

mode_t CurrentUmask()
{
	// 022 stays when /proc/self/status cannot be read or has no Umask line.
	mode_t mask = 022;
	Fd fd(Sys().openat(AT_FDCWD, "/proc/self/status", O_RDONLY | O_CLOEXEC, 0));
	String status;
	// Searching for "\nUmask:" matches the field only at a line start; the 7 characters of that
	// key are skipped before the octal value.
	if(fd && ReadToEnd(fd.Get(), status))
		if(size_t at = status.find("\nUmask:"); at != String::npos)
			if(unsigned value; std::sscanf(status.c_str() + at + 7, "%o", &value) == 1)
				mask = mode_t(value & 0777);
	return mask;
}

int OpenFileForReading(const String& path)
{
	// O_NONBLOCK only for the open itself, so that a pipe cannot stall it.
	int fd = OpenAt(AT_FDCWD, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
	if(fd < 0)
		return -1;
	struct stat st;
	int refused = 0;
	// Directories, pipes and sockets are refused; for anything else, F_SETFL with O_RDONLY clears
	// O_NONBLOCK so later reads block as usual.
	if(Sys().fstat(fd, &st) != 0)
		refused = errno;
	else if(S_ISDIR(st.st_mode))
		refused = EISDIR;
	else if(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
		refused = EINVAL;
	else if(Sys().fcntl(fd, F_SETFL, O_RDONLY) != 0)
		refused = errno;
	if(refused) {
		// The descriptor is closed before errno is set, so the close cannot overwrite the reason.
		Sys().close(fd);
		errno = refused;
		return -1;
	}
	return fd;
}

} // namespace fw
