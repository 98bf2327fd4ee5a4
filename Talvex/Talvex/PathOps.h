#pragma once
// Path texts and folder trees: parents, levels below a base, the letter case stored
// on disk, creating with parents, deleting what a pattern matches. The separator is
// "/" and the root is "/".
//
// Names: wildcards compare letters without regard to case, also on this
// case-sensitive file system. A name without wildcards names at most one entry: the
// one with exactly that name when it exists, else the first that matches without
// regard to case (two names that differ only in case are two files here, and a call
// must never reach the other one).
#include <framework/core/String.h>

namespace talvex {

// False for "" and for the root "/".
bool HasParentFolder(const fw::String& path);

// The folder holding the last component ("/a/b/" -> "/a", "/a" -> "/"); one trailing
// "/" is ignored; "" when the path has no "/"; "" and "/" come back unchanged.
fw::String ParentFolder(const fw::String& path);

// The path cut after its first component below `base` (only the base's length counts).
fw::String NextFolderBelow(const fw::String& base, const fw::String& path);

// One step of PathWithDiskCase: appends "/" and the next component of `full`, spelled
// as on disk, to `built`; true when another component follows.
bool AppendComponentWithDiskCase(fw::String& built, const fw::String& full);

// The absolute path with every name spelled as the disk stores it; "" when it does not
// exist (or ends in "/", other than the root).
fw::String PathWithDiskCase(const fw::String& path);

// Creates the missing parents, then the folder itself; true only when the folder
// itself was created (so false for one that already exists).
bool CreateFolderWithParents(const char* path);

// Deletes the files (with the file flags) and folders (whole, permanently) that the
// pattern matches, then the pattern's folder; true when that folder was removed.
// Symbolic links are removed, never followed. A literal name deletes at most one entry.
bool DeleteMatching(const char* pattern, int flags);

} // namespace talvex
