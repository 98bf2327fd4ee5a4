#pragma once
// The recycle bin: the freedesktop trash of the user running the code.
//
// The home trash is $XDG_DATA_HOME/Trash (~/.local/share/Trash by default). An item on
// another file system goes to the trash of that file system's top folder:
// .Trash/$uid when .Trash is a real folder with the sticky bit, else .Trash-$uid.
#include <framework/core/String.h>

namespace platform {

// Moves a file, folder or link into the trash of its file system: the info file is
// written first, then the item is renamed into files/. Never copies across file
// systems; false (and nothing left behind) when the item cannot be moved.
bool MoveToTrash(const fw::String& path);

// The entries of files/ in the home trash and in the trash folders of the mounted
// file systems; 0 when there is none, -1 when one of them cannot be read.
fw::int64 TrashItemCount();

// Removes every entry of files/ and info/ (and directorysizes) in those trash
// folders; true when everything went.
bool EmptyTrash();

} // namespace platform
