#include <framework/draw/ImageDraw.h>
#include <framework/draw/CairoImage.h>

#include <cairo.h>

#include <algorithm>

namespace fw {

// A plane painted through cairo into an opaque (RGB24) surface.
class ImageDraw::Plane : public detail::CairoDraw {
public:
	explicit Plane(Size sz)
	{
		surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sz.cx, sz.cy);
		Attach(cairo_create(surface));
	}
	~Plane() override { cairo_surface_destroy(surface); }
	cairo_surface_t* surface;
};

ImageDraw::ImageDraw(int cx, int cy) : size(std::max(cx, 0), std::max(cy, 0))
{
	surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy);
	Attach(cairo_create(surface));
}

ImageDraw::~ImageDraw()
{
	alpha.reset();
	// The context goes with the base class; it holds its own reference to the surface.
	cairo_surface_destroy(surface);
}

Draw& ImageDraw::Alpha()
{
	if(!alpha)
		alpha = std::make_unique<Plane>(size);
	return *alpha;
}

Image ImageDraw::GetImage() const
{
	if(!alpha)
		return detail::SurfaceImage(surface);
	cairo_surface_flush(surface);
	cairo_surface_flush(alpha->surface);
	const unsigned char* colour = cairo_image_surface_get_data(surface);
	const unsigned char* grey = cairo_image_surface_get_data(alpha->surface);
	int cs = cairo_image_surface_get_stride(surface);
	int gs = cairo_image_surface_get_stride(alpha->surface);
	ImageBuffer b(size);
	for(int y = 0; y < size.cy; y++) {
		const uint32_t* c = reinterpret_cast<const uint32_t*>(colour + size_t(y) * size_t(cs));
		const uint32_t* g = reinterpret_cast<const uint32_t*>(grey + size_t(y) * size_t(gs));
		RGBA* dst = b[y];
		for(int x = 0; x < size.cx; x++) {
			uint32_t gv = g[x];
			int a = int(((gv >> 16) & 255) + ((gv >> 8) & 255) + (gv & 255) + 1) / 3;
			uint32_t v = c[x];
			// The colour plane holds colours weighted by alpha (painted over black).
			dst[x] = RGBA{detail::Unpremultiply((v >> 16) & 255, a), detail::Unpremultiply((v >> 8) & 255, a),
			              detail::Unpremultiply(v & 255, a), byte(a)};
		}
	}
	return Image(std::move(b));
}

} // namespace fw
