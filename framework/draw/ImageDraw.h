#pragma once
// Paints into an image of a given size.
#include <framework/draw/Draw.h>

#include <memory>
#include <vector>

namespace fw {

namespace detail {

// A plane of pixels painted through cairo. cairo paints into surfaces of at most 32767
// pixels a side, and scales images well only into far smaller ones, so a large plane
// is a grid of tiles; each call is painted into every tile.
class TiledPlane : public Draw {
public:
	// No tiles, and so an invalid plane, for a negative size or one beyond ImageDraw's.
	explicit TiledPlane(Size size);
	~TiledPlane() override;

	using Draw::DrawRect;
	void DrawRect(int x, int y, int cx, int cy, Color color) override;
	using Draw::DrawLine;
	void DrawLine(int x1, int y1, int x2, int y2, int width, Color color) override;
	void DrawGlyphs(int x, int y, const GlyphRun& run, Color ink) override;
	using Draw::DrawImage;
	void DrawImage(int x, int y, int cx, int cy, const Image& image) override;
	void DrawImage(int x, int y, int cx, int cy, const Image& image, Color color) override;
	// Made only when it shows, at no more pixels than it covers, and not kept.
	void DrawImage(int x, int y, int cx, int cy, std::shared_ptr<const ImageMaker> maker) override;
	void DrawEllipse(const Rect& r, Color fill, int pen = 0, Color penColor = Color()) override;
	void DrawArc(const Rect& r, Point start, Point end, int width, Color color) override;
	void Offset(int x, int y) override;
	void Clip(const Rect& r) override;
	void Clipoff(const Rect& r) override;
	void End() override;

	struct Tile;
	// False when the plane could not be made (too large, or no memory).
	bool IsValid() const;
	const std::vector<std::unique_ptr<Tile>>& GetTiles() const { return tiles; }

protected:
	// Called before each call is painted.
	virtual void BeforePainting() {}

private:
	template <class Call>
	void Each(Call call);
	std::vector<std::unique_ptr<Tile>> tiles;
};
} // namespace detail

class ImageDraw : public detail::TiledPlane {
public:
	// An image of cx x cy pixels, black at the start. Beyond 2^28 pixels in all (a
	// square of 16384 pixels a side) or 2^22 pixels a side nothing is painted and the
	// image is empty.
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
	void BeforePainting() override;
	// The last image taken, while it still reads its pixels from the painted surface.
	void DetachImage() const;

	Size size;
	std::unique_ptr<detail::TiledPlane> alpha;
	// An opaque image of one tile takes the painted surface as it is; the next call
	// painted has it convert its pixels first.
	mutable std::weak_ptr<const Image::Data> taken;
};

} // namespace fw
