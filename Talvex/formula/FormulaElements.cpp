/*
 * Caches each text's element and charges its raster pixels on every request, repeats included.
 */
#include <Talvex/formula/FormulaElements.h>

#include <Talvex/formula/TextElement.h>

namespace talvex {

using namespace fw;

std::optional<Drawing> FormulaElements::Get(const String& text)
{
	auto found = made.find(text);
	if(found == made.end()) {
		CountedElement e = CountedTextElement(text, true, 0, 0, 1.0);
		found = made.emplace(text, Made{std::move(e.drawing), e.rasterPixels}).first;
	}
	// Subtracting instead of adding keeps the check from overflowing int64.
	if(found->second.rasterPixels > maxRasterPixels - rasterPixels)
		return std::nullopt;
	rasterPixels += found->second.rasterPixels;
	return found->second.drawing;
}

} // namespace talvex
