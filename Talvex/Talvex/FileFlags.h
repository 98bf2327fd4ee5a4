#pragma once
// The file-operation flags shared by the file utilities (an int bit set).

namespace talvex {

enum FileFlags {
	TO_RECYCLE_BIN = 1,    // deletions go to the recycle bin
	FOLLOW_SHORTCUTS = 2,  // a shortcut file stands for its target
	OVERRIDE_READONLY = 4, // read-only files are acted on too
};

} // namespace talvex
