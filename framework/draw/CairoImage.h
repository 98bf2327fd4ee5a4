#pragma once
// Inside framework/draw: images as cairo surfaces and back.
#include <framework/draw/Image.h>

struct _cairo_surface;
struct _cairo_pattern;

namespace fw::detail {

// A new ARGB32 surface holding the image (premultiplied, as cairo keeps pixels);
// null for an empty one.
_cairo_surface* ImageSurface(const Image& image);
// A pattern of `surface` (an image's) that paints it scaled to fill
// (x, y)-(x + cx, y + cy); `mask` when it is to be used as a mask.
_cairo_pattern* ImagePattern(_cairo_surface* surface, Size image, int x, int y, int cx, int cy, bool mask = false);
// A colour channel weighted by alpha `a`, back to its straight value.
inline byte Unpremultiply(int c, int a)
{
	return byte(a == 0 ? 0 : (c >= a ? 255 : (c * 255 + a / 2) / a));
}
// The pixels of an ARGB32 or RGB24 image surface (RGB24 is opaque).
Image SurfaceImage(_cairo_surface* surface);

} // namespace fw::detail
