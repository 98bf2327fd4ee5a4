#pragma once
// Working inside a folder through its descriptor, so that another process that swaps
// a folder for a symbolic link while a call runs cannot send the call elsewhere.
//
// A `relative` path here is a path of names below the folder `dirfd`: not absolute,
// no "..", "." and repeated "/" ignored. On the way to its last component no symbolic
// link is followed (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel
// has it, else one openat with O_NOFOLLOW | O_DIRECTORY per component), and the last
// component is never followed either. A path may be longer than PATH_MAX. Errors come back as -1 or false with errno:
// ELOOP or ENOTDIR where a link stands in the way, EXDEV for a path that would leave
// the folder. Descriptors are close-on-exec; the caller closes what it gets (Fd).
#include <framework/core/String.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace fw {

// Opens a folder by its path as the system resolves it (links on the way and a link
// as the last component are followed); -1 when it is not a folder.
int OpenFolder(const String& path);

// The absolute path of the folder that `dirfd` stands for, as the system knows it now
// (links resolved); "" when it cannot be told.
String FolderPathOf(int dirfd);

// Opens the folder `relative` below `dirfd` (an empty path opens `dirfd` itself anew).
int OpenFolderBeneath(int dirfd, const String& relative);

// Opens (with O_CREAT in `flags`: creates) the file `relative` below `dirfd`; flags
// as for open(2), O_NOFOLLOW and O_CLOEXEC always added.
int OpenFileBeneath(int dirfd, const String& relative, int flags, mode_t mode = 0666);

// Makes the folder `relative` below `dirfd` (its parent must exist).
bool MakeFolderBeneath(int dirfd, const String& relative, mode_t mode = 0777);

// Makes the symbolic link `relative` below `dirfd` holding the text `target`
// (EEXIST when the name is taken; the target is neither resolved nor checked).
bool MakeLinkBeneath(int dirfd, const String& relative, const String& target);

// Opens the regular file `relative` below `dirfd` for reading, without waiting: a
// named pipe or a device put there since the caller looked is refused (EINVAL), a
// folder too (EISDIR), a link as the last component (ELOOP). The descriptor blocks
// on reads as usual.
int OpenFileForReadingBeneath(int dirfd, const String& relative);
// The same, with the descriptor left non-blocking: reading a regular file waits for
// the disk whatever O_NONBLOCK says, so a caller that only reads the file saves the
// two calls that clear the flag.
int OpenRegularFileBeneath(int dirfd, const String& relative);

// Removes the entry `relative` below `dirfd`: a file or link, or with `folder` an
// empty folder.
bool UnlinkBeneath(int dirfd, const String& relative, bool folder = false);

// Describes the entry `relative` below `dirfd` itself (a link as a link).
bool StatBeneath(int dirfd, const String& relative, struct stat& st);

enum class EntryKind {
	File,
	Folder,
	Link,
	Other
};

struct FolderEntry {
	String name;
	EntryKind kind = EntryKind::Other;
};

// The entries of the folder `dirfd`, "." and ".." left out, in the order the system
// lists them. False on a read error (what was read before it stays in `entries`).
// `dirfd` stays open and owned by the caller.
bool ListFolder(int dirfd, std::vector<FolderEntry>& entries);

// Renames `from` (below `fromDir`) to `to` (below `toDir`) unless `to` exists: then
// false with EEXIST. renameat2 with RENAME_NOREPLACE; where the file system lacks it,
// a file is linked to its new name and then unlinked from the old one (the same
// promise), and a folder is renamed after a check for the target (not proof against
// a race on such file systems).
bool RenameNoReplace(int fromDir, const String& from, int toDir, const String& to);

// Deletes the entry `name` of `dirfd` with everything below it; a symbolic link is
// removed, never followed. True when it no longer exists. The walk holds one open
// folder per level; in a tree deeper than the process has descriptors for, a folder
// it cannot open any more is moved up into the top folder (".talvex-deep-N") and
// deleted from there, so that is where it stays when the deletion fails.
bool DeleteTreeAt(int dirfd, const String& name);

} // namespace fw
