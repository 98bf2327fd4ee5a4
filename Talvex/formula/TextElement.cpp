#include <Talvex/formula/TextElement.h>

#include <Talvex/formula/Compose.h>
#include <Talvex/formula/ScaledLength.h>
#include <framework/core/Utf.h>
#include <framework/draw/Font.h>
#include <framework/draw/ImageDraw.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace talvex {

using namespace fw;

namespace {

constexpr int TextSlack = 10;   // image pixels added to the measured width
constexpr int ImagePerUnit = 3; // image pixels per drawing unit

Font ElementFont(bool italic)
{
	return Font().Face(1).Height(400).Italic(italic);
}

// The raster width: the advances plus the slack, times the factor, truncated and held
// inside the bounds of a scaled length.
int RasterWidth(const WString& text, const Font& font, double widthFactor)
{
	FontInfo info = font.Info();
	double advances = TextSlack;
	for(char16_t c : text)
		advances += info[c];
	return ScaledLength(advances * widthFactor);
}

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

// The pixels of the raster painted for a w x h element.
int64 RasterPixels(int w, int h)
{
	return int64(std::clamp(w, 1, MaxElementRasterWidth)) * RasterHeight(w, h);
}

// The text in black on white in a w x h raster, at (x, y). An element wider than the
// raster bound is painted at the bound's lower resolution: the raster, the font and
// every character's place are scaled by the same factor.
Image PaintText(const WString& text, const Font& font, int x, int y, int w, int h)
{
	if(w <= MaxElementRasterWidth) {
		ImageDraw image(std::max(w, 1), h);
		image.DrawRect(0, 0, w, h, White());
		image.DrawText(x, y, text, font, Color(0, 0, 0));
		return image;
	}
	double scale = RasterScale(w);
	auto scaled = [&](double v) { return int(std::floor(v * scale)); };
	int rasterHeight = RasterHeight(w, h);
	ImageDraw image(MaxElementRasterWidth, rasterHeight);
	image.DrawRect(0, 0, MaxElementRasterWidth, rasterHeight, White());
	FontInfo info = font.Info();
	std::vector<int> dx(text.size());
	int64 left = x;
	for(size_t i = 0; i < text.size(); i++) {
		int64 right = left + info[text[i]];
		dx[i] = scaled(double(right)) - scaled(double(left));
		left = right;
	}
	Font small = font;
	small.Height(std::max(1, int(std::lround(font.GetHeight() * scale))));
	image.DrawText(scaled(x), scaled(y), text, small, Color(0, 0, 0), dx.data());
	return image;
}

// Paints an element's raster whenever a replay asks for it, so that a formula's
// drawing holds its texts, not their pixels.
class TextRaster : public ImageMaker {
public:
	TextRaster(WString text, Font font, int x, int y, int w, int h)
		: text(std::move(text)), font(font), x(x), y(y), w(w), h(h)
	{}
	Image Make() const override { return PaintText(text, font, x, y, w, h); }

private:
	WString text;
	Font font;
	int x, y, w, h;
};

// An element of a text without "_".
CountedElement PlainElement(const String& text, bool italic, int x, int y, double widthFactor)
{
	Font font = ElementFont(italic);
	WString wide = ToUtf16(text);
	int w = RasterWidth(wide, font, widthFactor);
	int h = font.GetHeight();
	DrawingDraw d(Size(w / ImagePerUnit, h / ImagePerUnit), true);
	d.DrawImage(0, 0, w / ImagePerUnit, h / ImagePerUnit, std::make_shared<TextRaster>(std::move(wide), font, x, y, w, h));
	return {d, RasterPixels(w, h)};
}

} // namespace

CountedElement CountedTextElement(String text, bool italic, int x, int y, double widthFactor)
{
	// The subscript chain is unwound in a loop, not by recursion: each link is a base,
	// and the innermost rest (without "_" unless the chain was cut) the last subscript.
	std::vector<String> bases;
	for(size_t cut; bases.size() < size_t(MaxSubscriptLinks) && (cut = text.find('_')) != String::npos;) {
		bases.push_back(text.substr(0, cut));
		text.erase(0, cut + 1);
		size_t next = text.find('_');
		if(next != String::npos)
			text[next] = ',';
	}
	if(bases.empty())
		return PlainElement(text, italic, x, y, widthFactor);
	CountedElement result = PlainElement(text, true, 0, 0, 1.0);
	CountedElement empty = PlainElement(String(), true, 0, 0, 1.0);
	for(size_t i = bases.size(); i-- > 0;) {
		CountedElement base = PlainElement(bases[i], true, 0, 0, 1.0);
		result.drawing = DrawWithScripts(base.drawing, result.drawing, empty.drawing);
		result.rasterPixels += base.rasterPixels + empty.rasterPixels;
	}
	return result;
}

Drawing DrawTextElement(String text, bool italic, int x, int y, double widthFactor)
{
	return CountedTextElement(std::move(text), italic, x, y, widthFactor).drawing;
}

Drawing TextElement(String text)
{
	return DrawTextElement(std::move(text), true, 0, 0, 1.0);
}

} // namespace talvex
