#include <framework/platform/Trash.h>

#include <framework/platform/linux/Mounts.h>
#include <framework/platform/linux/UserDirs.h>

#include <framework/core/Env.h>
#include <framework/core/FileIo.h>
#include <framework/core/FileReplace.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FolderAt.h>
#include <framework/core/Path.h>
#include <framework/core/SysCalls.h>

#include <glib.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {

using fw::AppendFileName;
using fw::Fd;
using fw::String;
using fw::Sys;

namespace {

const char infoSuffix[] = ".trashinfo";

String Uid() { return std::to_string(getuid()); }

bool Lstat(const String& path, struct stat& st)
{
	return Sys().fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsFolder(const String& path)
{
	struct stat st;
	return Sys().fstatat(AT_FDCWD, path.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

String HomeTrash()
{
	return AppendFileName(XdgDataHome(), "Trash");
}

// Creates the missing folders of `path` (the folder itself included) with `mode`.
bool MakeFolders(const String& path, mode_t mode)
{
	for(size_t i = path.find('/', 1);; i = path.find('/', i + 1)) {
		String part = path.substr(0, i);
		if(!part.empty() && part.back() != '/' && Sys().mkdirat(AT_FDCWD, part.c_str(), mode) != 0 &&
		   errno != EEXIST)
			return false;
		if(i == String::npos)
			break;
	}
	return IsFolder(path);
}

// A folder of ours that the trash may use: a real folder, not a link, owned by us.
bool IsOwnFolder(const String& path)
{
	struct stat st;
	return Lstat(path, st) && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// The device of the nearest existing folder on the way to `path`.
dev_t DeviceOf(String path)
{
	struct stat st {};
	while(Sys().fstatat(AT_FDCWD, path.c_str(), &st, 0) != 0 && path.size() > 1)
		path = fw::GetFileFolder(path);
	return st.st_dev;
}

// The highest folder above `path` that is still on device `dev`.
String TopFolder(const String& path, dev_t dev)
{
	String top = fw::GetFileFolder(path);
	while(top != "/") {
		String up = fw::GetFileFolder(top);
		struct stat st;
		if(Sys().fstatat(AT_FDCWD, up.c_str(), &st, 0) != 0 || st.st_dev != dev)
			break;
		top = up;
	}
	return top;
}

// The trash folders that a top folder may hold for us, in the order they are preferred.
std::vector<String> TopTrashes(const String& top)
{
	std::vector<String> trashes;
	String shared = AppendFileName(top, ".Trash");
	struct stat st;
	if(Lstat(shared, st) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))
		trashes.push_back(AppendFileName(shared, Uid()));
	trashes.push_back(AppendFileName(top, ".Trash-" + Uid()));
	return trashes;
}

// Makes (when needed) and returns the trash for a top folder; "" when none can be used.
String PrepareTopTrash(const String& top)
{
	for(const String& trash : TopTrashes(top)) {
		Sys().mkdirat(AT_FDCWD, trash.c_str(), 0700);
		if(IsOwnFolder(trash))
			return trash;
	}
	return String();
}

// Every trash folder of ours that exists: the home trash, then those of the mounts.
// `complete` is false when one of them could not be looked at.
std::vector<String> ExistingTrashes(bool& complete)
{
	std::vector<String> found;
	complete = true;
	auto add = [&](const String& trash) {
		for(const String& f : found)
			if(f == trash)
				return;
		struct stat st;
		if(Sys().fstatat(AT_FDCWD, trash.c_str(), &st, 0) == 0) {
			if(S_ISDIR(st.st_mode))
				found.push_back(trash);
		}
		else if(errno != ENOENT && errno != ENOTDIR)
			complete = false;
	};
	add(HomeTrash());
	for(const MountEntry& m : ReadMounts())
		for(const String& trash : TopTrashes(m.mountPoint))
			if(IsOwnFolder(trash))
				add(trash);
	return found;
}

// The path as the Path key holds it: GLib's URI escaping, "/" kept, as GIO writes it.
String EscapePath(const String& path)
{
	char* escaped = g_uri_escape_string(path.c_str(), "/", FALSE);
	String out = escaped;
	g_free(escaped);
	return out;
}

String DeletionDate()
{
	std::time_t now = std::time(nullptr);
	std::tm local;
	char text[32];
	localtime_r(&now, &local);
	std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
	return text;
}

// The i-th name to try in the trash for an item called `name`: "name", "name.2",
// "name.3", ... keeping the extension at the end ("a.txt", "a.2.txt"). A name too long
// to have its info file beside it (NAME.trashinfo must fit in 255 bytes) is cut, on a
// character boundary, before the number and the extension; the info file keeps the
// whole original path.
String TrashName(const String& name, int i)
{
	const size_t limit = 255 - (sizeof infoSuffix - 1);
	size_t dot = name.rfind('.');
	bool hasExt = dot != String::npos && dot != 0 && name.size() - dot <= 32;
	String title = hasExt ? name.substr(0, dot) : name;
	String ext = hasExt ? name.substr(dot) : String();
	if(i == 1 && name.size() <= limit)
		return name;
	String number = i == 1 ? String() : "." + std::to_string(i);
	if(!hasExt && i > 1 && name.size() + number.size() <= limit)
		return name + number;
	size_t room = limit - number.size() - ext.size();
	if(title.size() > room) {
		title.resize(room);
		while(!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0x80)
			title.pop_back(); // a continuation byte: drop the cut character whole
		if(!title.empty() && static_cast<unsigned char>(title.back()) >= 0xC0)
			title.pop_back();
	}
	return title + number + ext;
}

// The folder that holds `path`, opened as the system resolves it (links on the way
// followed, ".." applied after them); the last component is the item itself and is
// not followed.
bool OpenItemFolder(const String& path, Fd& folder, String& name)
{
	String item = path;
	while(item.size() > 1 && item.back() == '/')
		item.pop_back();
	name = fw::GetFileName(item);
	if(name.empty() || name == "." || name == "..")
		return false;
	String dir = fw::GetFileDirectory(item);
	folder.Reset(fw::OpenFolder(dir.empty() ? String(".") : dir));
	return bool(folder);
}

// Writes the info file `infoName` in `info` as a new file only, so that it reserves the
// name against other trashers, and whole, so that no reader sees part of it. 1 written,
// 0 the name is taken, -1 an error.
int WriteInfo(int info, const String& infoName, const String& content)
{
	fw::FileReplacement out(info, infoName);
	out.SetNoReplace();
	out.SetMode(0600);
	if(out.Open() && out.Write(content) && out.Commit())
		return 1;
	return errno == EEXIST ? 0 : -1;
}

} // namespace

bool MoveToTrash(const String& path)
{
	Fd folder;
	String name;
	if(!OpenItemFolder(path, folder, name))
		return false;
	return MoveToTrashAt(folder.Get(), name);
}

bool MoveToTrashAt(int dirfd, const String& name)
{
	if(name.empty() || name == "." || name == ".." || name.find('/') != String::npos) {
		errno = EINVAL;
		return false;
	}
	const String folderPath = fw::FolderPathOf(dirfd);
	if(folderPath.empty())
		return false;
	String item = AppendFileName(folderPath, name);
	struct stat st;
	if(!fw::StatBeneath(dirfd, name, st))
		return false;

	String trash = HomeTrash();
	if(DeviceOf(trash) == st.st_dev) {
		if(!MakeFolders(trash, 0700))
			return false;
	}
	else if((trash = PrepareTopTrash(TopFolder(item, st.st_dev))).empty())
		return false;
	String filesPath = AppendFileName(trash, "files");
	String infoPath = AppendFileName(trash, "info");
	if(!MakeFolders(filesPath, 0700) || !MakeFolders(infoPath, 0700))
		return false;
	Fd files(fw::OpenFolder(filesPath));
	Fd info(fw::OpenFolder(infoPath));
	if(!files || !info)
		return false;

	const String content = "[Trash Info]\nPath=" + EscapePath(item) + "\nDeletionDate=" + DeletionDate() + "\n";
	for(int i = 1; i < 100000; i++) {
		String candidate = TrashName(name, i);
		struct stat taken;
		if(fw::StatBeneath(files.Get(), candidate, taken))
			continue;
		String infoName = candidate + infoSuffix;
		int written = WriteInfo(info.Get(), infoName, content);
		if(written == 0)
			continue;
		if(written < 0)
			return false;
		// Never over an item of the same name that another trasher has just put there.
		if(fw::RenameNoReplace(dirfd, name, files.Get(), candidate)) {
			// An emptying that ran meanwhile may have taken the info file as one whose
			// item was gone; without it the item could not be restored.
			struct stat kept;
			if(fw::StatBeneath(info.Get(), infoName, kept) || errno != ENOENT ||
			   WriteInfo(info.Get(), infoName, content) >= 0)
				return true;
			// Not restorable: it goes back where it was, if it can.
			return !fw::RenameNoReplace(files.Get(), candidate, dirfd, name);
		}
		int error = errno;
		fw::UnlinkBeneath(info.Get(), infoName);
		if(error != EEXIST)
			return false;
	}
	return false;
}

fw::int64 TrashItemCount()
{
	fw::int64 count = 0;
	bool complete;
	std::vector<String> trashes = ExistingTrashes(complete);
	if(!complete)
		return -1;
	for(const String& trash : trashes) {
		Fd files(fw::OpenFolder(AppendFileName(trash, "files")));
		if(!files && errno == ENOENT)
			continue;
		std::vector<fw::FolderEntry> entries;
		if(!files || !fw::ListFolder(files.Get(), entries))
			return -1;
		count += fw::int64(entries.size());
	}
	return count;
}

bool EmptyTrash()
{
	bool ok;
	for(const String& trash : ExistingTrashes(ok)) {
		Fd top(fw::OpenFolder(trash));
		if(!top) {
			ok = false;
			continue;
		}
		Fd files(fw::OpenFolderBeneath(top.Get(), "files"));
		bool noFiles = !files && errno == ENOENT;
		Fd info(fw::OpenFolderBeneath(top.Get(), "info"));
		if(!files && !noFiles)
			ok = false;
		if(!info && errno != ENOENT)
			ok = false;
		// An item goes first and its info file after it: the info file of an item
		// that stays is what lets the tools restore it, so it stays too.
		std::vector<fw::FolderEntry> entries;
		if(files) {
			ok = fw::ListFolder(files.Get(), entries) && ok;
			for(const fw::FolderEntry& e : entries)
				if(!fw::DeleteTreeAt(files.Get(), e.name))
					ok = false;
				else if(info && !fw::UnlinkBeneath(info.Get(), e.name + infoSuffix) && errno != ENOENT)
					ok = false;
		}
		if(info && (files || noFiles)) {
			// Info files whose item is gone, and anything else that is not an info file.
			entries.clear();
			ok = fw::ListFolder(info.Get(), entries) && ok;
			const size_t suffix = sizeof infoSuffix - 1;
			for(const fw::FolderEntry& e : entries) {
				const String& n = e.name;
				if(n.size() > suffix && n.compare(n.size() - suffix, suffix, infoSuffix) == 0 && files) {
					struct stat st;
					if(fw::StatBeneath(files.Get(), n.substr(0, n.size() - suffix), st) || errno != ENOENT) {
						ok = false;
						continue; // its item is still there, or may be
					}
				}
				if(!fw::DeleteTreeAt(info.Get(), n))
					ok = false;
			}
		}
		if(!fw::UnlinkBeneath(top.Get(), "directorysizes") && errno != ENOENT)
			ok = false;
	}
	return ok;
}

} // namespace platform
