#pragma once
// The small system icon of a path, as the file manager shows it.
#include <framework/core/String.h>
#include <framework/draw/Image.h>

namespace fw {

// The 16 x 16 RGBA icon of the path's content type in the GTK icon theme:
// "inode/directory" when `folder` is true, else the type guessed from the name alone
// (the file is not opened, so a pipe or a dangling link never stalls the call). An
// empty image when the theme has no icon for it, not even a generic one. Call it on
// the GUI thread; without a display the "Adwaita" theme is read directly.
Image NativePathIcon(const char* path, bool folder = false);
inline Image NativePathIcon(const String& path, bool folder = false) { return NativePathIcon(path.c_str(), folder); }

} // namespace fw
