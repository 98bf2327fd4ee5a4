#include <Talvex/formula/TextElement.h>

#include <Talvex/formula/Compose.h>
#include <Talvex/formula/ElementRaster.h>
#include <Talvex/formula/ScaledLength.h>
#include <framework/core/Utf.h>
#include <framework/draw/Font.h>

#include <vector>

namespace talvex {

using namespace fw;

namespace {

constexpr int TextSlack = 10; // image pixels added to the measured width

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

// An element of a text without "_".
CountedElement PlainElement(const String& text, bool italic, int x, int y, double widthFactor)
{
	Font font = ElementFont(italic);
	WString wide = ToUtf16(text);
	int w = RasterWidth(wide, font, widthFactor);
	int h = font.GetHeight();
	DrawingDraw d(Size(w / ImagePerUnit, h / ImagePerUnit), true);
	d.DrawImage(0, 0, w / ImagePerUnit, h / ImagePerUnit, BoxRaster(wide, font, x, y, w, h));
	for(const Rect& r : OverhangUnits(wide, font, x, y, w, h))
		d.DrawImage(r.left, r.top, r.Width(), r.Height(), OverhangRaster(wide, font, x, y, w, h, r));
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
