#pragma once
// Operations on single files, some taking the file-operation flags (FileFlags.h).
// A shortcut file is a symbolic link whose name ends in ".lnk"; the read-only state
// is the write permission bits of the user, the group and others.
#include <Talvex/Talvex/FileFlags.h>

#include <framework/core/String.h>

namespace talvex {

// Appends the bytes of `fileToAppend` to `file`; copies it when `file` is missing.
// False when either file cannot be opened, read or written; `file` is then as it was.
bool AppendFileToFile(const char* file, const char* fileToAppend);

// Writes `text` at the end of `file`, creating it when missing; on a failure the
// file keeps its old length.
bool AppendTextToFile(const char* file, const char* text);

// The three parts joined, one "/" inserted only where neither side has one.
fw::String JoinPath3(const fw::String& first, const char* second, const char* third);

// The extension of the last component is exactly ".lnk" (the file is not opened).
bool IsShortcutFile(const char* path);

// The framework's move (it never replaces); OVERRIDE_READONLY clears the source's
// read-only state before the move and puts it back on the moved file afterwards, or
// on the source when the move failed. A symbolic link is moved as it is: the
// override never changes what a link points to.
bool MoveFileWithFlags(const char* from, const char* to, int flags);

// Deletes a file, to the recycle bin with TO_RECYCLE_BIN; OVERRIDE_READONLY clears
// the read-only state first (not with TO_RECYCLE_BIN, and not on a symbolic link,
// which is deleted as it is).
bool DeleteFileWithFlags(const char* path, int flags);

// The path is a folder, or with FOLLOW_SHORTCUTS a shortcut to one.
bool FolderExistsWithFlags(const char* path, int flags);

// Sets the read-only state of the user, the group and others; true when it now has
// the wanted value. The one-flag form sets all three. A symbolic link is not followed
// (it has no state of its own to set).
bool MarkReadOnly(const char* path, bool readOnly);
bool MarkReadOnly(const char* path, bool user, bool group, bool other);

// Reads the three states; false (outputs untouched) when they cannot be read.
bool IsMarkedReadOnly(const char* path, bool& user, bool& group, bool& other);

// Every byte of the file; "" when it cannot be opened, the bytes before the error
// when a read fails.
fw::String ReadWholeFile(const fw::String& path);

} // namespace talvex
