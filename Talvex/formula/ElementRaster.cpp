#include <Talvex/formula/ElementRaster.h>

#include <Talvex/formula/TextElement.h>
#include <framework/draw/ImageDraw.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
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

bool IsEmptyRect(const Rect& r)
{
	return r.right <= r.left || r.bottom <= r.top;
}

Rect Union(const Rect& a, const Rect& b)
{
	if(IsEmptyRect(a))
		return b;
	return Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

// The ink of the character `c` (one or two UTF-16 units) of the element font, drawn
// alone with its cell's top-left corner at (0, 0): the rectangle, in pixels at the
// element's height, that holds all of it; empty for a character without ink. Measured
// once per character and style on a raster a quarter that size, and widened by the
// pixels that the measure may miss.
Rect CharacterInk(const Font& font, const WString& c)
{
	static std::mutex lock;
	static std::map<std::pair<bool, WString>, Rect> measured;
	std::lock_guard<std::mutex> hold(lock);
	auto key = std::make_pair(font.IsItalic(), c);
	auto found = measured.find(key);
	if(found != measured.end())
		return found->second;
	constexpr int Reduction = 4;
	Font small = font;
	small.Height(std::max(1, font.GetHeight() / Reduction));
	FontInfo info = small.Info();
	int margin = small.GetHeight(); // room for glyphs that reach far past their cell
	Size size(std::max(0, info.GetTextWidth(c)) + 2 * margin, info.GetHeight() + 2 * margin);
	ImageDraw coverage(size);
	coverage.DrawText(margin, margin, c, small, White());
	Image ink = coverage;
	Rect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
	for(int y = 0; y < ink.GetHeight(); y++) {
		const RGBA* row = ink[y];
		for(int x = 0; x < ink.GetWidth(); x++)
			if(row[x].r != 0) {
				box.left = std::min(box.left, x);
				box.right = std::max(box.right, x + 1);
				box.top = std::min(box.top, y);
				box.bottom = std::max(box.bottom, y + 1);
			}
	}
	Rect result;
	if(box.left <= box.right)
		result = Rect((box.left - margin - 1) * Reduction, (box.top - margin - 1) * Reduction,
		              (box.right - margin + 1) * Reduction, (box.bottom - margin + 1) * Reduction);
	measured.emplace(key, result);
	return result;
}

// The ink of the text drawn at (x, y) in an element's pixels (no shaping across
// characters: each is placed at the sum of the advances before it); empty for none.
Rect TextInk(const WString& text, const Font& font, int x, int y)
{
	FontInfo info = font.Info();
	Rect ink;
	int64 pen = x;
	for(size_t i = 0; i < text.size(); i++) {
		size_t units = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() ? 2 : 1;
		Rect r = CharacterInk(font, text.substr(i, units));
		int64 left = pen + r.left;
		for(size_t u = 0; u < units; u++)
			pen += info[text[i + u]];
		i += units - 1;
		if(IsEmptyRect(r))
			continue;
		auto held = [](int64 v) { return int(std::clamp<int64>(v, INT_MIN / 4, INT_MAX / 4)); };
		r = Rect(held(left), held(int64(y) + r.top), held(left + r.Width()), held(int64(y) + r.bottom));
		ink = Union(ink, r);
	}
	return ink;
}

// A strip of the element's glyphs beyond its box, placed after the box's opaque
// raster: glyphs reach below the box (descenders, brackets: the face's cell is taller
// than its em) and past its sides (italic overhang). Where the strip meets the box it
// is transparent, so that the glyphs are whole while the box stays what it was.
class TextOverhang : public ImageMaker {
public:
	// `units`: where the strip lies in the element's drawing units.
	TextOverhang(WString text, Font font, int x, int y, int w, int h, Rect units)
		: text(std::move(text)), font(font), x(x), y(y), w(w), h(h), units(units)
	{
		kx = double(w) / (w / ImagePerUnit);
		ky = double(h) / (h / ImagePerUnit);
	}

	Image Make() const override { return Make(Size(INT_MAX / 2, INT_MAX / 2)); }
	Image Make(Size painted) const override
	{
		// The strip's own pixels lie on the grid of the box's raster.
		Size own(int(std::lround(units.Width() * kx)), int(std::lround(units.Height() * ky)));
		RasterPlace place = ElementRaster(own.cx, own.cy, painted);
		place.origin = Point(int(std::lround(-units.left * kx * place.scale)), int(std::lround(-units.top * ky * place.scale)));
		// The glyphs' coverage, white on the black start, none over the box; then
		// black ink with that coverage as its alpha.
		ImageDraw coverage(place.size);
		PlacedText placed = PlaceText(text, font, x, y, place);
		coverage.DrawText(placed.cell.x, placed.cell.y, text, placed.font, White(), placed.Advances());
		coverage.DrawRect(place.origin.x, place.origin.y, int(std::lround(w * place.scale)), int(std::lround(h * place.scale)),
		                  Color(0, 0, 0));
		Image grey = coverage;
		ImageBuffer ink(grey.GetSize());
		for(int row = 0; row < grey.GetHeight(); row++) {
			const RGBA* from = grey[row];
			RGBA* to = ink[row];
			for(int col = 0; col < grey.GetWidth(); col++)
				to[col].a = from[col].r;
		}
		return Image(std::move(ink));
	}

private:
	WString text;
	Font font;
	int x, y, w, h;
	Rect units;
	double kx, ky;
};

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

std::vector<Rect> OverhangUnits(const WString& text, const Font& font, int x, int y, int w, int h)
{
	if(w / ImagePerUnit <= 0)
		return {};
	Rect ink = TextInk(text, font, x, y);
	if(IsEmptyRect(ink))
		return {};
	ink = Rect(std::max(ink.left, -h), std::max(ink.top, -h), std::min(ink.right, w + h), std::min(ink.bottom, 2 * h));
	// The ink's rectangle less the box, in strips that do not overlap: the whole
	// height on the left and right, the box's width above and below.
	int left = std::min(ink.right, 0), right = std::max(ink.left, w);
	Rect strips[] = {
		Rect(ink.left, ink.top, left, ink.bottom),
		Rect(right, ink.top, ink.right, ink.bottom),
		Rect(std::max(ink.left, 0), ink.top, std::min(ink.right, w), std::min(ink.bottom, 0)),
		Rect(std::max(ink.left, 0), std::max(ink.top, h), std::min(ink.right, w), ink.bottom),
	};
	double kx = double(w) / (w / ImagePerUnit), ky = double(h) / (h / ImagePerUnit);
	std::vector<Rect> units;
	for(const Rect& r : strips)
		if(!IsEmptyRect(r))
			units.push_back(Rect(int(std::floor(r.left / kx)), int(std::floor(r.top / ky)), int(std::ceil(r.right / kx)),
			                     int(std::ceil(r.bottom / ky))));
	return units;
}

std::shared_ptr<const ImageMaker> OverhangRaster(WString text, Font font, int x, int y, int w, int h, Rect units)
{
	return std::make_shared<TextOverhang>(std::move(text), font, x, y, w, h, units);
}

} // namespace talvex
