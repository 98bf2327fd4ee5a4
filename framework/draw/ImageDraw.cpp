/*
 * Paints a picture through cairo on a grid of opaque tiles: TiledPlane repeats each drawing call
 * on every tile, each translated to its own corner of the plane, and ImageDraw adds an optional
 * second plane that holds alpha as grey. GetImage either hands over the single painted surface as
 * it is, when the image is opaque and fits one tile, or copies every tile into one RGBA buffer,
 * unpremultiplying by the alpha plane. ImageDraw keeps a weak link to the last surface it handed
 * over, and each painting call first has that image convert its pixels, so later painting does not
 * change an image already taken.
 */
#include <framework/draw/ImageDraw.h>
#include <framework/draw/CairoDraw.h>
#include <framework/draw/CairoImage.h>
#include <framework/draw/Drawing.h>
#include <framework/draw/ImageData.h>

#include <cairo.h>

#include <algorithm>

namespace fw {

namespace {

// The side of a tile: the largest surface into which cairo scales images reliably.
constexpr int kTileSide = detail::kMaxSourceSide;

} // namespace

namespace detail {

// One tile: an opaque (RGB24) surface showing the plane from (x0, y0).
struct TiledPlane::Tile : CairoDraw {
	// Translating by the tile's origin lets every tile take plane coordinates unchanged; whatever
	// falls outside its cx x cy is simply not on the surface.
	Tile(int x0, int y0, int cx, int cy) : x0(x0), y0(y0)
	{
		surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
		cairo_t* cr = cairo_create(surface);
		cairo_translate(cr, -x0, -y0);
		Attach(cr);
	}
	~Tile() override { cairo_surface_destroy(surface); }
	// cairo reports a surface it could not make, for lack of memory say, by an error status rather
	// than a null pointer.
	bool IsValid() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
	int x0, y0;
	cairo_surface_t* surface;
};

TiledPlane::TiledPlane(Size size)
{
	// A refused size leaves no tiles. Otherwise tiles step across and down by kTileSide, and the
	// last one in each row and column is cut to what remains: with a side S, a plane 2S + 10 wide
	// gets tiles S, S and 10 wide. The x == 0 and y == 0 tests give a 0 x 0 plane one empty tile.
	if(size.cx < 0 || size.cy < 0 || size.cx > detail::kMaxImageSide || size.cy > detail::kMaxImageSide ||
	   int64(size.cx) * size.cy > detail::kMaxImagePixels)
		return;
	// An empty plane is one empty tile.
	for(int y = 0; y == 0 || y < size.cy; y += kTileSide)
		for(int x = 0; x == 0 || x < size.cx; x += kTileSide)
			tiles.push_back(std::make_unique<Tile>(x, y, std::min(kTileSide, size.cx - x), std::min(kTileSide, size.cy - y)));
}

TiledPlane::~TiledPlane() = default;

bool TiledPlane::IsValid() const
{
	// Invalid if any tile's surface failed, or if the constructor refused the size and made no
	// tiles.
	for(const auto& t : tiles)
		if(!t->IsValid())
			return false;
	return !tiles.empty();
}

template <class Call>
void TiledPlane::Each(Call call)
{
	// BeforePainting runs once per call, before any tile changes, so ImageDraw can detach the
	// image it handed over while its surface still shows the old pixels.
	BeforePainting();
	for(const auto& tile : tiles)
		call(static_cast<Draw&>(*tile));
}

void TiledPlane::DrawRect(int x, int y, int cx, int cy, Color color)
{
	Each([&](Draw& w) { w.DrawRect(x, y, cx, cy, color); });
}

void TiledPlane::DrawLine(int x1, int y1, int x2, int y2, int width, Color color)
{
	Each([&](Draw& w) { w.DrawLine(x1, y1, x2, y2, width, color); });
}

void TiledPlane::DrawGlyphs(int x, int y, const GlyphRun& run, Color ink)
{
	Each([&](Draw& w) { w.DrawGlyphs(x, y, run, ink); });
}

void TiledPlane::DrawImage(int x, int y, int cx, int cy, const Image& image)
{
	Each([&](Draw& w) { w.DrawImage(x, y, cx, cy, image); });
}

void TiledPlane::DrawImage(int x, int y, int cx, int cy, const Image& image, Color color)
{
	Each([&](Draw& w) { w.DrawImage(x, y, cx, cy, image, color); });
}

void TiledPlane::DrawImage(int x, int y, int cx, int cy, std::shared_ptr<const ImageMaker> maker)
{
	// Unlike the other calls, the maker runs at most once, and only when some tile shows the
	// rectangle; BeforePainting is called only then, and every tile that shows the rectangle draws
	// that one image.
	if(!maker)
		return;
	Image image;
	bool made = false;
	for(const auto& tile : tiles) {
		if(!tile->Shows(x, y, cx, cy))
			continue;
		if(!made) {
			BeforePainting();
			image = maker->Make(Size(cx, cy));
			made = true;
		}
		tile->DrawImageOnce(x, y, cx, cy, image);
	}
}

void TiledPlane::DrawEllipse(const Rect& r, Color fill, int pen, Color penColor)
{
	Each([&](Draw& w) { w.DrawEllipse(r, fill, pen, penColor); });
}

void TiledPlane::DrawArc(const Rect& r, Point start, Point end, int width, Color color)
{
	Each([&](Draw& w) { w.DrawArc(r, start, end, width, color); });
}

void TiledPlane::Offset(int x, int y)
{
	// Offset, clipping and End go to every tile as well, so the tiles' states stay in step.
	Each([&](Draw& w) { w.Offset(x, y); });
}

void TiledPlane::Clip(const Rect& r)
{
	Each([&](Draw& w) { w.Clip(r); });
}

void TiledPlane::Clipoff(const Rect& r)
{
	Each([&](Draw& w) { w.Clipoff(r); });
}

void TiledPlane::End()
{
	Each([](Draw& w) { w.End(); });
}

} // namespace detail

// Negative sides count as 0. A plane that could not be made leaves size 0 x 0.
ImageDraw::ImageDraw(int cx, int cy) : TiledPlane(Size(std::max(cx, 0), std::max(cy, 0))), size(std::max(cx, 0), std::max(cy, 0))
{
	if(!IsValid())
		size = Size();
}

ImageDraw::~ImageDraw() = default;

// Reading the pixels makes the image convert its painted surface now. The link is then dropped, so
// each image is converted here at most once; an image already released is skipped.
void ImageDraw::DetachImage() const
{
	if(auto image = taken.lock())
		image->Pixels();
	taken.reset();
}

void ImageDraw::BeforePainting()
{
	DetachImage();
}

Draw& ImageDraw::Alpha()
{
	// Made on the first request, at the colour plane's size. If the colour plane is invalid, the
	// size -1 x -1 makes this plane invalid too, and GetImage then refuses both.
	if(!alpha)
		alpha = std::make_unique<detail::TiledPlane>(IsValid() ? size : Size(-1, -1));
	return *alpha;
}

Image ImageDraw::GetImage() const
{
	// A size too large, or no memory for it: nothing was painted.
	if(!IsValid() || (alpha && !alpha->IsValid()) || size.cx == 0 || size.cy == 0)
		return Image();
	// An image taken earlier from the same surface converts its pixels first, because the link
	// below will watch only the new one.
	DetachImage();
	const auto& colourTiles = GetTiles();
	// Opaque and one tile: the flush brings cairo's pending drawing into the surface's memory, and
	// the image keeps a reference to that surface, so no copy is made here.
	if(!alpha && colourTiles.size() == 1) {
		cairo_surface_flush(colourTiles[0]->surface);
		auto image = Image::Data::FromPainted(colourTiles[0]->surface, size);
		taken = image;
		return Image(std::move(image));
	}
	// The tiles cover the image, so every pixel is written below.
	ImageBuffer b = ImageBuffer::Unset(size);
	// Each tile's rows land at its (x0, y0) in the buffer. The alpha plane was made at the same
	// size, so it has the same tiles in the same order.
	for(size_t i = 0; i < colourTiles.size(); i++) {
		const Tile& ct = *colourTiles[i];
		cairo_surface_flush(ct.surface);
		const unsigned char* colour = cairo_image_surface_get_data(ct.surface);
		int cs = cairo_image_surface_get_stride(ct.surface);
		const unsigned char* grey = nullptr;
		int gs = 0;
		if(alpha) {
			cairo_surface_t* g = alpha->GetTiles()[i]->surface;
			cairo_surface_flush(g);
			grey = cairo_image_surface_get_data(g);
			gs = cairo_image_surface_get_stride(g);
		}
		int w = cairo_image_surface_get_width(ct.surface), h = cairo_image_surface_get_height(ct.surface);
		for(int y = 0; y < h; y++) {
			const uint32_t* c = reinterpret_cast<const uint32_t*>(colour + size_t(y) * size_t(cs));
			const uint32_t* g = grey ? reinterpret_cast<const uint32_t*>(grey + size_t(y) * size_t(gs)) : nullptr;
			RGBA* dst = b[ct.y0 + y] + ct.x0;
			if(!g) {
				detail::OpaqueRow(c, dst, w);
				continue;
			}
			for(int x = 0; x < w; x++) {
				uint32_t v = c[x];
				uint32_t gv = g[x];
				// Opacity is the rounded mean of the grey's three channels: white gives (765 + 1)
				// / 3 = 255, and (1, 1, 2) gives 5 / 3 = 1.
				int a = int(((gv >> 16) & 255) + ((gv >> 8) & 255) + (gv & 255) + 1) / 3;
				// The colour plane holds colours weighted by alpha (painted over black).
				dst[x] = RGBA{detail::Unpremultiply((v >> 16) & 255, a), detail::Unpremultiply((v >> 8) & 255, a),
				              detail::Unpremultiply(v & 255, a), byte(a)};
			}
		}
	}
	// This image is a copy, so it shares nothing with the surfaces, and the link cleared by
	// DetachImage stays empty.
	return Image(std::move(b));
}

} // namespace fw
