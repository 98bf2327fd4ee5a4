#include <framework/draw/Png.h>
#include <framework/draw/CairoImage.h>

#include <cairo.h>

#include <cstring>

namespace fw {

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
	static_cast<String*>(closure)->append(reinterpret_cast<const char*>(data), length);
	return CAIRO_STATUS_SUCCESS;
}

struct Reader {
	const String& data;
	size_t pos = 0;
};

cairo_status_t Read(void* closure, unsigned char* out, unsigned int length)
{
	Reader& r = *static_cast<Reader*>(closure);
	if(r.data.size() - r.pos < length)
		return CAIRO_STATUS_READ_ERROR;
	std::memcpy(out, r.data.data() + r.pos, length);
	r.pos += length;
	return CAIRO_STATUS_SUCCESS;
}

} // namespace

String EncodePng(const Image& image)
{
	String png;
	cairo_surface_t* s = detail::ImageSurface(image);
	if(!s)
		return png;
	if(cairo_surface_write_to_png_stream(s, Append, &png) != CAIRO_STATUS_SUCCESS)
		png.clear();
	cairo_surface_destroy(s);
	return png;
}

Image DecodePng(const String& data)
{
	Reader r{data};
	cairo_surface_t* s = cairo_image_surface_create_from_png_stream(Read, &r);
	Image image;
	if(cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
		cairo_format_t f = cairo_image_surface_get_format(s);
		if(f == CAIRO_FORMAT_ARGB32 || f == CAIRO_FORMAT_RGB24)
			image = detail::SurfaceImage(s);
		else {
			// Grey and other layouts: convert through an ARGB32 surface.
			int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
			cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
			cairo_t* cr = cairo_create(argb);
			cairo_set_source_surface(cr, s, 0, 0);
			cairo_paint(cr);
			cairo_destroy(cr);
			image = detail::SurfaceImage(argb);
			cairo_surface_destroy(argb);
		}
	}
	cairo_surface_destroy(s);
	return image;
}

} // namespace fw
