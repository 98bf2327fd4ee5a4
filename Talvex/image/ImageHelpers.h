#pragma once
// Small picture helpers: a random colour, a rectangle cut out of an image, and the
// icon of a path with an arrow for a followed shortcut. Call them on the GUI thread.
#include <framework/core/Color.h>
#include <framework/core/Geometry.h>
#include <framework/draw/Image.h>

namespace talvex {

// A colour in the special form made from a fresh 32-bit random number: its red,
// green and blue are uniformly random; it never equals the plain Color(r, g, b).
fw::Color RandomColor();

// A copy of the pixels inside `rect` (alpha included). A rectangle that reaches
// outside the image is clipped to it first; an empty or wholly outside rectangle
// gives an empty image.
fw::Image CropImage(const fw::Image& image, const fw::Rect& rect);

// The path's small system icon (fw::NativePathIcon). With FOLLOW_SHORTCUTS (the one
// flag honoured) a shortcut file shows its target's icon (a folder's icon when the
// target is a folder, whatever `isFolder` says) with an 8 x 8 white square in the
// bottom-left corner, framed in grey and holding a right arrow. A shortcut whose
// target is missing, or whose links run in a loop, shows its own icon.
fw::Image PathIconWithArrow(const char* path, bool isFolder, int flags);

namespace detail {
// The arrow overlay as it stands: empty until a call first needs it, then kept for
// the rest of the process.
const fw::Image& ShortcutArrowOverlay();
} // namespace detail

} // namespace talvex
