#include <framework/core/FolderAt.h>

#include <framework/core/FileIo.h>
#include <framework/core/SysCalls.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>

namespace fw {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names of a relative path; false (EXDEV) for one that is absolute or holds "..".
bool SplitRelative(const String& relative, std::vector<String>& names)
{
	if(!relative.empty() && relative[0] == '/') {
		errno = EXDEV;
		return false;
	}
	size_t i = 0;
	while(i <= relative.size()) {
		size_t j = relative.find('/', i);
		if(j == String::npos)
			j = relative.size();
		String name = relative.substr(i, j - i);
		if(name == "..") {
			errno = EXDEV;
			return false;
		}
		if(!name.empty() && name != ".")
			names.push_back(name);
		i = j + 1;
	}
	return true;
}

// openat2 for a folder path below dirfd; -2 when the kernel cannot do it.
int OpenFolderWithOpenat2(int dirfd, const String& path)
{
	open_how how{};
	how.flags = folderFlags;
	how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
	for(;;) {
		long fd = Sys().openat2(dirfd, path.c_str(), &how, sizeof how);
		if(fd >= 0)
			return int(fd);
		if(errno == EINTR)
			continue;
		// ENOSYS: an older kernel; EPERM: a sandbox that forbids the call; ENAMETOOLONG:
		// a path past PATH_MAX, whose components the walk still opens one by one.
		if(errno == ENOSYS || errno == EPERM || errno == ENAMETOOLONG)
			return -2;
		return -1;
	}
}

int OpenFolderNames(int dirfd, const std::vector<String>& names, size_t count)
{
	if(count == 0)
		return OpenAt(dirfd, ".", folderFlags, 0);
	String joined;
	for(size_t i = 0; i < count; i++)
		joined += (i ? "/" : "") + names[i];
	int fd = OpenFolderWithOpenat2(dirfd, joined);
	if(fd != -2)
		return fd;
	Fd current;
	for(size_t i = 0; i < count; i++) {
		int next = OpenAt(current ? current.Get() : dirfd, names[i], folderFlags, 0);
		if(next < 0)
			return -1;
		current.Reset(next);
	}
	return current.Release();
}

// Calls `act` with the descriptor of the folder that holds the last name of
// `relative` and that name.
template <class Act>
auto WithParent(int dirfd, const String& relative, Act act) -> decltype(act(0, String()))
{
	std::vector<String> names;
	if(!SplitRelative(relative, names))
		return decltype(act(0, String()))(-1);
	if(names.empty()) {
		errno = EINVAL;
		return decltype(act(0, String()))(-1);
	}
	if(names.size() == 1)
		return act(dirfd, names[0]);
	Fd parent(OpenFolderNames(dirfd, names, names.size() - 1));
	if(!parent)
		return decltype(act(0, String()))(-1);
	return act(parent.Get(), names.back());
}

EntryKind KindOf(mode_t mode)
{
	if(S_ISREG(mode))
		return EntryKind::File;
	if(S_ISDIR(mode))
		return EntryKind::Folder;
	if(S_ISLNK(mode))
		return EntryKind::Link;
	return EntryKind::Other;
}

} // namespace

int OpenFolder(const String& path)
{
	if(path.empty()) {
		errno = ENOENT;
		return -1;
	}
	return OpenAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
}

String FolderPathOf(int dirfd)
{
	char buffer[PATH_MAX];
	String link = "/proc/self/fd/" + std::to_string(dirfd);
	ssize_t n = Sys().readlinkat(AT_FDCWD, link.c_str(), buffer, sizeof buffer);
	if(n <= 0 || buffer[0] != '/' || size_t(n) == sizeof buffer)
		return String(); // no /proc, or a folder that was removed (" (deleted)" is not a path)
	String path(buffer, size_t(n));
	struct stat atPath, atFd;
	if(Sys().fstatat(AT_FDCWD, path.c_str(), &atPath, 0) != 0 || Sys().fstat(dirfd, &atFd) != 0 ||
	   atPath.st_dev != atFd.st_dev || atPath.st_ino != atFd.st_ino)
		return String();
	return path;
}

int OpenFolderBeneath(int dirfd, const String& relative)
{
	std::vector<String> names;
	if(!SplitRelative(relative, names))
		return -1;
	return OpenFolderNames(dirfd, names, names.size());
}

int OpenFileBeneath(int dirfd, const String& relative, int flags, mode_t mode)
{
	return WithParent(dirfd, relative, [&](int parent, const String& name) {
		return OpenAt(parent, name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
	});
}

bool MakeFolderBeneath(int dirfd, const String& relative, mode_t mode)
{
	int result = WithParent(dirfd, relative, [&](int parent, const String& name) {
		return Sys().mkdirat(parent, name.c_str(), mode);
	});
	return result == 0;
}

bool MakeLinkBeneath(int dirfd, const String& relative, const String& target)
{
	int result = WithParent(dirfd, relative, [&](int parent, const String& name) {
		return Sys().symlinkat(target.c_str(), parent, name.c_str());
	});
	return result == 0;
}

int OpenRegularFileBeneath(int dirfd, const String& relative)
{
	// O_NONBLOCK: opening a pipe would wait for a writer.
	Fd fd(OpenFileBeneath(dirfd, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY));
	if(!fd)
		return -1;
	struct stat st;
	if(Sys().fstat(fd.Get(), &st) != 0)
		return -1;
	if(!S_ISREG(st.st_mode)) {
		errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
		return -1;
	}
	return fd.Release();
}

int OpenFileForReadingBeneath(int dirfd, const String& relative)
{
	Fd fd(OpenRegularFileBeneath(dirfd, relative));
	if(!fd)
		return -1;
	int flags = Sys().fcntl(fd.Get(), F_GETFL, 0);
	if(flags < 0 || Sys().fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
		return -1;
	return fd.Release();
}

bool UnlinkBeneath(int dirfd, const String& relative, bool folder)
{
	int result = WithParent(dirfd, relative, [&](int parent, const String& name) {
		return Sys().unlinkat(parent, name.c_str(), folder ? AT_REMOVEDIR : 0);
	});
	return result == 0;
}

bool StatBeneath(int dirfd, const String& relative, struct stat& st)
{
	// One name, the common case of a walk: no path to split.
	if(!relative.empty() && relative != "." && relative != ".." && relative.find('/') == String::npos)
		return Sys().fstatat(dirfd, relative.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
	std::vector<String> names;
	if(!SplitRelative(relative, names))
		return false;
	if(names.empty())
		return Sys().fstat(dirfd, &st) == 0;
	int result = WithParent(dirfd, relative, [&](int parent, const String& name) {
		return Sys().fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
	});
	return result == 0;
}

bool ListFolder(int dirfd, std::vector<FolderEntry>& entries)
{
	// A descriptor of its own: one shared with the caller would share its position.
	int fd = OpenAt(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
	if(fd < 0)
		return false;
	DIR* dir = Sys().fdopendir(fd);
	if(!dir) {
		Fd unused(fd); // closed, errno kept
		return false;
	}
	bool ok = true;
	for(;;) {
		errno = 0;
		dirent* e = Sys().readdir(dir);
		if(!e) {
			ok = ok && errno == 0;
			break;
		}
		String name = e->d_name;
		if(name == "." || name == "..")
			continue;
		EntryKind kind;
		switch(e->d_type) {
		case DT_REG: kind = EntryKind::File; break;
		case DT_DIR: kind = EntryKind::Folder; break;
		case DT_LNK: kind = EntryKind::Link; break;
		case DT_UNKNOWN: {
			struct stat st;
			if(Sys().fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
				ok = ok && errno == ENOENT; // gone since it was listed, or not to be told
				continue;
			}
			kind = KindOf(st.st_mode);
			break;
		}
		default: kind = EntryKind::Other;
		}
		entries.push_back({std::move(name), kind});
	}
	int saved = errno;
	Sys().closedir(dir);
	errno = saved;
	return ok;
}

bool RenameNoReplace(int fromDir, const String& from, int toDir, const String& to)
{
	if(Sys().renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0)
		return true;
	if(errno != EINVAL && errno != ENOSYS)
		return false;
	struct stat st;
	if(Sys().fstatat(fromDir, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		return false;
	if(!S_ISDIR(st.st_mode)) {
		// A hard link is never made over an existing name.
		if(Sys().linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) == 0) {
			if(Sys().unlinkat(fromDir, from.c_str(), 0) == 0)
				return true;
			int saved = errno;
			Sys().unlinkat(toDir, to.c_str(), 0);
			errno = saved;
			return false;
		}
		if(errno != EPERM && errno != EOPNOTSUPP) // a file system without hard links goes on
			return false;
	}
	if(Sys().fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
		errno = EEXIST;
		return false;
	}
	return Sys().renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0;
}

namespace {

// One deletion of a tree. Each level of the walk holds one open folder; where the
// process has no descriptor left for the next (a tree deeper than its limit), that
// folder is moved up into the top folder of the deletion, by descriptors and never
// over an entry, and deleted from there in a later round.
struct TreeDeletion {
	int top;
	int movedUp = 0;
};

bool OutOfDescriptors()
{
	return errno == EMFILE || errno == ENFILE;
}

bool MoveUp(int dirfd, const String& name, TreeDeletion& run)
{
	for(int attempt = 0; attempt < 100; attempt++) {
		if(RenameNoReplace(dirfd, name, run.top, ".talvex-deep-" + std::to_string(run.movedUp + attempt))) {
			run.movedUp++;
			return true;
		}
		if(errno != EEXIST)
			return false;
	}
	return false;
}

// Deletes the entry `name` of `dirfd` with everything below it (or moves it up).
bool DeleteEntry(int dirfd, const String& name, TreeDeletion* run)
{
	if(Sys().unlinkat(dirfd, name.c_str(), 0) == 0 || errno == ENOENT)
		return true;
	if(errno != EISDIR)
		return false;
	// Moving up from the top folder into itself would gain nothing.
	const bool mayMoveUp = run && dirfd != run->top;
	Fd sub(OpenAt(dirfd, name, folderFlags, 0));
	if(!sub) {
		if(errno == ENOENT)
			return true;
		if(OutOfDescriptors() && mayMoveUp)
			return MoveUp(dirfd, name, *run);
		if(errno != ENOTDIR && errno != ELOOP)
			return false;
		// The folder was swapped for something else since: remove that, unfollowed.
		return Sys().unlinkat(dirfd, name.c_str(), 0) == 0 || errno == ENOENT;
	}
	std::vector<FolderEntry> entries;
	// What cannot be listed makes the removal below fail.
	if(!ListFolder(sub.Get(), entries) && entries.empty() && OutOfDescriptors() && mayMoveUp) {
		sub.Reset();
		return MoveUp(dirfd, name, *run);
	}
	for(const FolderEntry& e : entries)
		DeleteEntry(sub.Get(), e.name, run);
	sub.Reset();
	return Sys().unlinkat(dirfd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

} // namespace

bool DeleteTreeAt(int dirfd, const String& name)
{
	if(Sys().unlinkat(dirfd, name.c_str(), 0) == 0 || errno == ENOENT)
		return true;
	if(errno != EISDIR)
		return false;
	Fd top(OpenAt(dirfd, name, folderFlags, 0));
	if(!top)
		return DeleteEntry(dirfd, name, nullptr); // tells a folder gone or swapped
	TreeDeletion run{top.Get()};
	// Every round that moved folders up leaves them less deep, so the rounds end.
	for(int before = -1; before != run.movedUp;) {
		before = run.movedUp;
		std::vector<FolderEntry> entries;
		ListFolder(top.Get(), entries);
		for(const FolderEntry& e : entries)
			DeleteEntry(top.Get(), e.name, &run);
	}
	top.Reset();
	return Sys().unlinkat(dirfd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

} // namespace fw
