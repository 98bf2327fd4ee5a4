#pragma once
// Copies the content of one folder tree into another, existing, folder.
#include <framework/core/String.h>

namespace talvex {

// Copies every file and sub-folder of `source` into `destination` (which must exist),
// replacing files of the same names and keeping everything else there. False, at once,
// when a file cannot be copied or a folder cannot be created; also when the
// destination lies inside the source, which would copy the copy without end.
//
// The two roots are resolved as the system resolves them; below them no link is
// followed. A symbolic link in the source is copied as a link with the same target, as
// cp -R does (replacing a file or link of that name). A link in the destination is
// never written through: where a file or folder would go through one, the copy stops
// with false (errno ELOOP). A source that does not exist copies nothing and gives true;
// one that exists but cannot be read gives false.
bool CopyFolder(const char* source, const char* destination);

// One level of it: the folders `relative` below both roots.
bool CopyFolderLevel(const char* source, const char* destination, const fw::String& relative);

} // namespace talvex

namespace talvex::detail {

// Copies the file `from` to the entry `name` of the folder dirfd by the atomic replace
// below that folder, with the source's permission bits and times, as FileCopy does: a
// link at `name` is refused (ELOOP), never written through.
bool CopyFileInto(const fw::String& from, int dirfd, const fw::String& name);

// The same from an open descriptor, read from where it stands; `in` stays the caller's.
bool CopyContentInto(int in, int dirfd, const fw::String& name);

} // namespace talvex::detail
