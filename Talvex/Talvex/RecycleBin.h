#pragma once
// The recycle bin of the user running the code (the freedesktop trash).
#include <framework/core/String.h>

namespace talvex {

// Moves an existing file or folder into the recycle bin; false for a missing path.
bool MoveToRecycleBin(const char* path);
// The same for the entry `name` of the open folder `dirfd`, moved from that descriptor
// (nothing on a path is resolved again).
bool MoveToRecycleBinAt(int dirfd, const fw::String& name);

// The number of items in all recycle bins; -1 when it cannot be read.
fw::int64 RecycleBinItemCount();

// Empties all recycle bins; true when everything went.
bool ClearRecycleBin();

} // namespace talvex
