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

thread_local int64 paintedPixels = 0;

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

// The text in black on white in a w x h raster, at (x, y). An element wider than the
// raster bound is painted at the bound's lower resolution: the raster, the font and
// every character's place are scaled by the same factor.
Image PaintText(const WString& text, const Font& font, int x, int y, int w, int h)
{
	if(w <= MaxElementRasterWidth) {
		paintedPixels += int64(std::max(w, 1)) * h;
		ImageDraw image(std::max(w, 1), h);
		image.DrawRect(0, 0, w, h, White());
		image.DrawText(x, y, text, font, Color(0, 0, 0));
		return image;
	}
	double scale = double(MaxElementRasterWidth) / w;
	auto scaled = [&](double v) { return int(std::floor(v * scale)); };
	int rasterHeight = std::max(1, scaled(h));
	paintedPixels += int64(MaxElementRasterWidth) * rasterHeight;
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

// An element of a text without "_".
Drawing PlainElement(const String& text, bool italic, int x, int y, double widthFactor)
{
	Font font = ElementFont(italic);
	WString wide = ToUtf16(text);
	int w = RasterWidth(wide, font, widthFactor);
	int h = font.GetHeight();
	Image raster = PaintText(wide, font, x, y, w, h);
	DrawingDraw d(Size(w / ImagePerUnit, h / ImagePerUnit), true);
	d.DrawImage(0, 0, w / ImagePerUnit, h / ImagePerUnit, raster);
	return d;
}

} // namespace

Drawing DrawTextElement(String text, bool italic, int x, int y, double widthFactor)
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
	Drawing result = PlainElement(text, true, 0, 0, 1.0);
	Drawing empty = TextElement(String());
	for(size_t i = bases.size(); i-- > 0;)
		result = DrawWithScripts(TextElement(bases[i]), result, empty);
	return result;
}

Drawing TextElement(String text)
{
	return DrawTextElement(std::move(text), true, 0, 0, 1.0);
}

int64 PaintedRasterPixels()
{
	return paintedPixels;
}

} // namespace talvex
