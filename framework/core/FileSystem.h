#pragma once
// File and folder primitives on UTF-8 paths. Failures are results (false, -1, "");
// errno is left as the failing call set it. They work through the system-call table
// (SysCalls.h), the I/O loops (FileIo.h), the atomic replace (FileReplace.h) and the
// descriptor-based tree functions (FolderAt.h).
//
// A symbolic link whose name ends in ".lnk" is a shortcut file: it counts as a file
// and is never seen through. Any other symbolic link is seen through, as Linux
// programs do; a dangling one is a file.
#include <framework/core/String.h>

#include <sys/types.h>

namespace fw {

bool FileExists(const String& path);      // an existing entry that is not a folder
bool DirectoryExists(const String& path); // an existing folder
// An existing folder that is no symbolic link itself (a trailing "/" sees one through,
// as the system does).
bool RealDirectoryExists(const String& path);

// Copies `from` to `to`, replacing a file there, with the source's permission bits and
// last write time: the atomic replace of FileReplace.h, so the target appears whole or
// not at all and a target the caller could not open for writing is not replaced.
bool FileCopy(const String& from, const String& to);
// FileCopy to a new file only: false with EEXIST when `to` exists, also when another
// process creates it while the copy runs; that file is then left as it is.
bool FileCopyNoReplace(const String& from, const String& to);

// Renames a file or folder; never replaces an existing `to`, not even one created by
// another process while the call runs (RenameNoReplace), and never copies across
// file systems.
bool FileMove(const String& from, const String& to);

// Deletes a file (not a folder). A write-protected file is refused, as a read-only
// file is elsewhere; clear the protection first to delete it.
bool FileDelete(const String& path);

bool DirectoryCreate(const String& path); // one level; the parent must exist
bool DirectoryDelete(const String& path); // an empty folder only

// Creates every missing folder of GetFileDirectory(path), from the top down; true
// when they all exist afterwards.
bool RealizePath(const String& path);

// Deletes a folder with everything in it, never following a symbolic link: a link is
// removed, not what it points to, also when another process swaps a folder of the
// tree for a link while the call runs (the walk goes by folder descriptors). The
// folders above the last component are resolved as the system resolves them. True
// when the path no longer exists.
bool DeleteFolderDeep(const String& path);

// Opens a file's content for reading: a read-only, close-on-exec descriptor, or -1.
// A folder is refused (EISDIR), and so are a named pipe and a socket (EINVAL), without
// waiting: opening a pipe would otherwise block until some writer came along.
int OpenFileForReading(const String& path);

// The whole file; "" when it cannot be read (LoadFile of FileIo.h tells an error from
// an empty file).
String LoadFile(const String& path);

// Replaces the file with `data` by the atomic replace of FileReplace.h: the new
// content appears whole or the old file stays, with its mode, owner and group. A file
// that the caller may write but whose owner or group it could not give back (another
// user's file of mode 0666) is written in place instead, so that it keeps them.
bool SaveFile(const String& path, const String& data);
// The exclusive create: a new file with `data`, whole or not at all; false with EEXIST
// when the name is taken (by a link too), also by another process while it is written.
bool SaveNewFile(const String& path, const String& data);

int64 GetFileLength(const String& path); // -1 when it is not a readable file

// The target of a symbolic link, joined to the link's folder when it is relative;
// "" for anything that is not a symbolic link.
String GetSymLinkPath(const String& path);

// The process's file-creation mask, read without changing it (umask() would, for the
// whole process); 022 when it cannot be read.
mode_t CurrentUmask();

} // namespace fw
