#include <Talvex/formula/ElementRaster.h>

#include <Talvex/formula/TextElement.h>
#include <framework/draw/ImageDraw.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace talvex {

using namespace fw;

namespace {

// How much smaller than the element's own w x h a raster is painted: 1 up to the
// width bound, less beyond it.
double RasterScale(int w)
{
	return w <= MaxElementRasterWidth ? 1.0 : double(MaxElementRasterWidth) / w;
}

int RasterHeight(int w, int h)
{
	return w <= MaxElementRasterWidth ? h : std::max(1, int(std::floor(h * RasterScale(w))));
}

// Where a raster is painted: its size, its pixels per element pixel, and where the
// element's top-left pixel lies in it.
struct RasterPlace {
	Size size;
	double scale = 1.0;
	Point origin;
};

// The raster of an element of w x h pixels, painted into `painted` pixels. A raster
// shown at under half its resolution on both axes is painted at the resolution it is
// shown at instead (that of the less reduced axis, the text keeping its shape), so
// that a formula painted small costs about the pixels it covers; where one axis is
// squeezed far more than the other, the raster is at most four times the painted
// resolution of that axis. The element's own raster is made otherwise, which keeps
// the text's rendering as it is at the sizes pictures are usually made.
RasterPlace ElementRaster(int w, int h, Size painted)
{
	double bound = RasterScale(w);
	double sx = double(painted.cx) / std::max(w, 1), sy = double(painted.cy) / h;
	double shown = std::min(std::max(sx, sy), 4 * std::min(sx, sy));
	if(std::max(sx, sy) >= 0.5 || shown >= bound)
		return {Size(std::clamp(w, 1, MaxElementRasterWidth), RasterHeight(w, h)), bound, Point(0, 0)};
	return {Size(std::max(1, int(std::lround(w * shown))), std::max(1, int(std::lround(h * shown)))), shown, Point(0, 0)};
}

// The text at (x, y) of the element as it lies in a raster at `place`: at scale 1 as
// the font draws it; at a lower scale with the font and every character's place
// scaled alike.
struct PlacedText {
	Font font;
	Point cell;          // the text cell's top-left corner
	std::vector<int> dx; // the advances, when scaled
	const int* Advances() const { return dx.empty() ? nullptr : dx.data(); }
};

PlacedText PlaceText(const WString& text, const Font& font, int x, int y, const RasterPlace& place)
{
	if(place.scale == 1.0)
		return {font, Point(place.origin.x + x, place.origin.y + y), {}};
	// Each place rounded to the nearest pixel; the cell so placed that the baseline
	// lands where the scaled one lies (the smaller font's ascent is rounded apart).
	auto scaled = [&](double v) { return int(std::lround(v * place.scale)); };
	FontInfo info = font.Info();
	PlacedText placed{font, Point(), std::vector<int>(text.size())};
	int64 left = x;
	for(size_t i = 0; i < text.size(); i++) {
		int64 right = left + info[text[i]];
		placed.dx[i] = scaled(double(right)) - scaled(double(left));
		left = right;
	}
	placed.font.Height(std::max(1, int(std::lround(font.GetHeight() * place.scale))));
	int top = scaled(double(y) + info.GetAscent()) - placed.font.Info().GetAscent();
	placed.cell = Point(place.origin.x + scaled(x), place.origin.y + top);
	return placed;
}

// The text in black on white in a w x h element's raster, at (x, y).
Image PaintText(const WString& text, const Font& font, int x, int y, int w, int h, Size painted)
{
	RasterPlace place = ElementRaster(w, h, painted);
	ImageDraw image(place.size);
	image.DrawRect(0, 0, place.size.cx, place.size.cy, White());
	PlacedText placed = PlaceText(text, font, x, y, place);
	image.DrawText(placed.cell.x, placed.cell.y, text, placed.font, Color(0, 0, 0), placed.Advances());
	return image;
}

// Paints an element's box raster whenever a replay asks for it, so that a formula's
// drawing holds its texts, not their pixels.
class TextRaster : public ImageMaker {
public:
	TextRaster(WString text, Font font, int x, int y, int w, int h)
		: text(std::move(text)), font(font), x(x), y(y), w(w), h(h)
	{}
	Image Make() const override { return Make(Size(w, h)); }
	Image Make(Size painted) const override { return PaintText(text, font, x, y, w, h, painted); }

private:
	WString text;
	Font font;
	int x, y, w, h;
};

} // namespace

int64 RasterPixels(int w, int h)
{
	return int64(std::clamp(w, 1, MaxElementRasterWidth)) * RasterHeight(w, h);
}

std::shared_ptr<const ImageMaker> BoxRaster(WString text, Font font, int x, int y, int w, int h)
{
	return std::make_shared<TextRaster>(std::move(text), font, x, y, w, h);
}

} // namespace talvex
