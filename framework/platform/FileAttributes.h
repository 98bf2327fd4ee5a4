#pragma once
// The read-only attribute of a file, as its write permission bits: `user` stands for
// S_IWUSR, `group` for S_IWGRP, `other` for S_IWOTH; read-only means the bit is clear.
// A symbolic link is never followed: its own bits read as writable, and setting it
// read-only fails (EOPNOTSUPP), so what it points to never changes here.
#include <framework/core/String.h>

namespace platform {

// Reads the three states; false (outputs untouched) when the path cannot be examined.
bool ReadReadOnly(const fw::String& path, bool& user, bool& group, bool& other);

// Sets them: a read-only class loses its write bit; a writable one gets it back, the
// group and others only as far as the umask allows new files to have it, so clearing
// read-only never makes a file writable for more people than a new file would be. Nothing is written when
// the bits already have these values. True when the bits now have them.
bool WriteReadOnly(const fw::String& path, bool user, bool group, bool other);

// The entry `path` itself (a link as a link), held by an O_PATH descriptor so that the
// two calls below act on it wherever it is moved, whatever the path names meanwhile;
// -1 when it cannot be found.
int OpenEntry(const fw::String& path);
// The same two on the entry that `entry` stands for (OpenEntry, or any descriptor).
bool ReadReadOnly(int entry, bool& user, bool& group, bool& other);
bool WriteReadOnly(int entry, bool user, bool group, bool other);

} // namespace platform
