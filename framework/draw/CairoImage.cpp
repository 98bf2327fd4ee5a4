#include <framework/draw/CairoImage.h>

#include <cairo.h>

#include <algorithm>

namespace fw::detail {

cairo_surface_t* ImageSurface(const Image& image, int maxSide)
{
	if(image.IsEmpty())
		return nullptr;
	int iw = image.GetWidth(), ih = image.GetHeight();
	if(maxSide <= 0 && (iw > kMaxSurfaceSide || ih > kMaxSurfaceSide))
		return nullptr;
	int side = maxSide > 0 ? std::min(maxSide, kMaxSurfaceSide) : kMaxSurfaceSide;
	int w = std::min(iw, side), h = std::min(ih, side);
	cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
	if(cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) { // out of memory
		cairo_surface_destroy(s);
		return nullptr;
	}
	cairo_surface_flush(s);
	unsigned char* data = cairo_image_surface_get_data(s);
	int stride = cairo_image_surface_get_stride(s);
	// A reduced copy takes the nearest pixel of the image.
	for(int y = 0; y < h; y++) {
		const RGBA* src = image[h == ih ? y : int(int64(y) * ih / h)];
		uint32_t* dst = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
		for(int x = 0; x < w; x++) {
			RGBA p = src[w == iw ? x : int(int64(x) * iw / w)];
			auto pm = [&](int c) { return uint32_t((c * p.a + 127) / 255); };
			dst[x] = uint32_t(p.a) << 24 | pm(p.r) << 16 | pm(p.g) << 8 | pm(p.b);
		}
	}
	cairo_surface_mark_dirty(s);
	return s;
}

cairo_pattern_t* ImagePattern(cairo_surface_t* surface, int x, int y, int cx, int cy, bool mask)
{
	Size image(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
	cairo_pattern_t* p = cairo_pattern_create_for_surface(surface);
	cairo_matrix_t m;
	cairo_matrix_init_scale(&m, double(image.cx) / cx, double(image.cy) / cy);
	cairo_matrix_translate(&m, -x, -y);
	cairo_pattern_set_matrix(p, &m);
	// Padding keeps a scaled image's edges from fading into its surroundings; cairo's
	// PDF output paints a padded mask with the mask's own colours, so masks go without.
	cairo_pattern_set_extend(p, mask ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
	// Enlarged images keep sharp pixels (an icon stays an icon); reduced ones are
	// filtered, so that text painted large and shown small stays readable.
	bool reduced = cx < image.cx || cy < image.cy;
	cairo_pattern_set_filter(p, reduced ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
	return p;
}

Image SurfaceImage(cairo_surface_t* surface)
{
	if(cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
		return Image(); // a surface cairo could not make (too large, out of memory)
	cairo_surface_flush(surface);
	int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
	bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
	const unsigned char* data = cairo_image_surface_get_data(surface);
	if(!data)
		return Image();
	int stride = cairo_image_surface_get_stride(surface);
	ImageBuffer b(w, h);
	for(int y = 0; y < h; y++) {
		const uint32_t* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
		RGBA* dst = b[y];
		for(int x = 0; x < w; x++) {
			uint32_t v = src[x];
			int a = opaque ? 255 : int(v >> 24);
			dst[x] = RGBA{Unpremultiply((v >> 16) & 255, a), Unpremultiply((v >> 8) & 255, a), Unpremultiply(v & 255, a), byte(a)};
		}
	}
	return Image(std::move(b));
}

} // namespace fw::detail
