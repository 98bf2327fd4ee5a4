#pragma once
// The recycle bin: the freedesktop trash of the user running the code.
//
// The home trash is $XDG_DATA_HOME/Trash (~/.local/share/Trash by default). An item on
// another file system goes to the trash of that file system's top folder:
// .Trash/$uid when .Trash is a real folder with the sticky bit, else .Trash-$uid.
#include <framework/core/String.h>

namespace platform {

// Moves a file, folder or link into the trash of its file system: the info file is
// written first, then the item is renamed into files/ (never over an entry there); an
// info file that an emptying took meanwhile is written again.
// The path is resolved as the system resolves it before the move: the links of its
// folders are followed and ".." applies after them ("L/../f" with L a link to
// "real/dir" is "real/f"); a link as the last component is trashed itself. The info
// file holds that absolute path, escaped as GLib escapes URIs. A name too long to
// have its info file beside it gets a shortened, unique name in the trash. Never
// copies across file systems; false (and nothing left behind) when the item cannot
// be moved.
bool MoveToTrash(const fw::String& path);

// The same for the entry `name` of the open folder `dirfd`: the item is renamed from
// that descriptor, so a folder on its path swapped for a link since the caller opened
// it cannot send another file to the trash. The info file holds the path that the
// folder has at the time of the move.
bool MoveToTrashAt(int dirfd, const fw::String& name);

// The entries of files/ in the home trash and in the trash folders of the mounted
// file systems; 0 when there is none, -1 when one of them cannot be read.
fw::int64 TrashItemCount();

// Removes every entry of files/ and info/ (and directorysizes) in those trash
// folders, never following a link; true when everything went. An item that cannot be
// deleted keeps its info file, so that it can still be restored.
bool EmptyTrash();

} // namespace platform
