#include <Talvex/Talvex/FileOps.h>

#include <Talvex/Talvex/RecycleBin.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>
#include <framework/core/Stream.h>
#include <platform/FileAttributes.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fw;

namespace talvex {

bool AppendFileToFile(const char* file, const char* fileToAppend)
{
	if(!FileExists(file))
		return FileCopy(fileToAppend, file);
	FileAppend out(file);
	if(!out.IsOpen())
		return false;
	FileIn in(fileToAppend);
	if(!in.IsOpen())
		return false;
	CopyStream(out, in, in.GetLeft());
	in.Close();
	out.Close();
	// A read error is a failure too: the appended part would be incomplete.
	return !out.IsError() && !in.IsError();
}

bool AppendTextToFile(const char* file, const char* text)
{
	FileAppend out(file);
	if(!out.IsOpen())
		return false;
	out.Put(text, std::strlen(text));
	out.Close();
	return !out.IsError();
}

String JoinPath3(const String& first, const char* second, const char* third)
{
	String path = first;
	for(const char* part : {second, third}) {
		if(!path.empty() && path.back() != '/' && part[0] != '/')
			path += '/';
		path += part;
	}
	return path;
}

bool IsShortcutFile(const char* path)
{
	return GetFileExt(path) == ".lnk";
}

bool MoveFileWithFlags(const char* from, const char* to, int flags)
{
	bool user = false, group = false, other = false;
	bool read = (flags & OVERRIDE_READONLY) && IsMarkedReadOnly(from, user, group, other);
	if(read)
		MarkReadOnly(from, false, false, false);
	bool moved = FileMove(from, to);
	if(read)
		MarkReadOnly(to, user, group, other);
	return moved;
}

bool DeleteFileWithFlags(const char* path, int flags)
{
	if(flags & TO_RECYCLE_BIN)
		return MoveToRecycleBin(path);
	// A link has no read-only state of its own: clearing it would open up what the
	// link points to, and the link is deleted without it.
	struct stat st;
	if((flags & OVERRIDE_READONLY) && !(lstat(path, &st) == 0 && S_ISLNK(st.st_mode)))
		MarkReadOnly(path, false, false, false);
	return FileDelete(path);
}

bool FolderExistsWithFlags(const char* path, int flags)
{
	if(DirectoryExists(path))
		return true;
	if(!(flags & FOLLOW_SHORTCUTS) || !IsShortcutFile(path))
		return false;
	String target = GetSymLinkPath(path);
	return !target.empty() && DirectoryExists(target);
}

bool MarkReadOnly(const char* path, bool readOnly)
{
	return MarkReadOnly(path, readOnly, readOnly, readOnly);
}

// Each of the three classes has a bit of its own here, so all three are acted on.
bool MarkReadOnly(const char* path, bool user, bool group, bool other)
{
	return platform::WriteReadOnly(path, user, group, other);
}

bool IsMarkedReadOnly(const char* path, bool& user, bool& group, bool& other)
{
	return platform::ReadReadOnly(path, user, group, other);
}

String ReadWholeFile(const String& path)
{
	int fd = OpenFileForReading(path);
	if(fd < 0)
		return String();
	String data;
	char chunk[1024];
	for(;;) {
		ssize_t n = read(fd, chunk, sizeof chunk);
		if(n < 0 && errno == EINTR)
			continue;
		if(n <= 0) // end of file, or an error: keep what was read
			break;
		data.append(chunk, size_t(n));
	}
	close(fd);
	return data;
}

} // namespace talvex
