#include <Talvex/Talvex/FileOps.h>

#include <Talvex/Talvex/RecycleBin.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>
#include <framework/core/Stream.h>
#include <framework/platform/FileAttributes.h>

#include <cerrno>
#include <cstring>

using namespace fw;

namespace talvex {

bool AppendFileToFile(const char* file, const char* fileToAppend)
{
	if(!FileExists(file)) {
		// Only a file that is not there is copied over: one that could not be looked
		// at may well hold data.
		if(errno != ENOENT)
			return false;
		// Nor one that another process makes meanwhile: that one is appended to.
		if(FileCopyNoReplace(fileToAppend, file))
			return true;
		if(errno != EEXIST)
			return false;
	}
	FileAppend out(file);
	if(!out.IsOpen())
		return false;
	FileIn in(fileToAppend);
	if(!in.IsOpen())
		return false;
	CopyStream(out, in, in.GetLeft());
	in.Close();
	// A read error is a failure too: the appended part would be incomplete, so the
	// stream takes it back when it closes.
	if(in.IsError())
		out.SetError();
	out.Close();
	return !out.IsError();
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

namespace {

// A link has no read-only state of its own: the override leaves it, and what it
// points to, alone (a link is moved and deleted without it).
bool IsLink(const char* path)
{
	return !GetSymLinkPath(path).empty();
}

} // namespace

bool MoveFileWithFlags(const char* from, const char* to, int flags)
{
	// The file itself is held, so that its state is put back onto the file that was
	// moved, wherever it is now: a file at `to` that is not the one moved (already
	// there, or put there by somebody else since) is not the caller's to change. A
	// link is held as a link, whose state is never changed.
	Fd moving(flags & OVERRIDE_READONLY ? platform::OpenEntry(from) : -1);
	bool user = false, group = false, other = false;
	bool read = moving && platform::ReadReadOnly(moving.Get(), user, group, other);
	if(read)
		platform::WriteReadOnly(moving.Get(), false, false, false);
	bool moved = FileMove(from, to);
	if(read)
		platform::WriteReadOnly(moving.Get(), user, group, other);
	return moved;
}

bool DeleteFileWithFlags(const char* path, int flags)
{
	if(flags & TO_RECYCLE_BIN)
		return MoveToRecycleBin(path);
	if((flags & OVERRIDE_READONLY) && !IsLink(path))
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
	String data;
	LoadFile(path, data); // after a read error, what was read before it
	return data;
}

} // namespace talvex
