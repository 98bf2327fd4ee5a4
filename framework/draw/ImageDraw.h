#pragma once
// Paints into an image of a given size.
#include <framework/draw/CairoDraw.h>

#include <memory>

struct _cairo_surface;

namespace fw {

class ImageDraw : public detail::CairoDraw {
public:
	// An image of cx x cy pixels, black at the start.
	ImageDraw(int cx, int cy);
	explicit ImageDraw(Size sz) : ImageDraw(sz.cx, sz.cy) {}
	~ImageDraw() override;

	Size GetSize() const { return size; }

	// The alpha plane as a drawing target of its own: grey levels are opacity
	// (black transparent, white opaque), fully transparent at the start. Once it has
	// been asked for, the image carries it, and the colour plane then holds colours
	// already weighted by their alpha, as painting over the black start leaves them.
	Draw& Alpha();

	// The image painted so far. Without Alpha() every pixel is opaque.
	Image GetImage() const;
	operator Image() const { return GetImage(); }

private:
	class Plane;
	Size size;
	_cairo_surface* surface = nullptr;
	std::unique_ptr<Plane> alpha;
};

} // namespace fw
