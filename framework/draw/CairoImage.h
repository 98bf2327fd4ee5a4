#pragma once
// Inside framework/draw: images as cairo surfaces and back.
#include <framework/draw/Image.h>

struct _cairo_surface;
struct _cairo_pattern;

namespace fw::detail {

// The largest side of a cairo image surface.
constexpr int kMaxSurfaceSide = 32767;
// The largest side of an image that cairo paints scaled: pixman's 16.16 fixed-point
// sampling loses wider ones (they paint nothing) well before kMaxSurfaceSide.
constexpr int kMaxSourceSide = 16384;
// A new ARGB32 surface holding the image (premultiplied, as cairo keeps pixels); null
// for an empty one or when cairo cannot make it. With `maxSide`, a larger image gives
// a copy reduced to that many pixels a side (nearest pixels); without, an image cairo
// cannot hold gives null.
_cairo_surface* ImageSurface(const Image& image, int maxSide = 0);
// A pattern of `surface` (an image's) that paints it scaled to fill
// (x, y)-(x + cx, y + cy); `mask` when it is to be used as a mask.
_cairo_pattern* ImagePattern(_cairo_surface* surface, int x, int y, int cx, int cy, bool mask = false);
// A colour channel weighted by alpha `a`, back to its straight value.
inline byte Unpremultiply(int c, int a)
{
	return byte(a == 0 ? 0 : (c >= a ? 255 : (c * 255 + a / 2) / a));
}
// The pixels of an ARGB32 or RGB24 image surface (RGB24 is opaque).
Image SurfaceImage(_cairo_surface* surface);

} // namespace fw::detail
