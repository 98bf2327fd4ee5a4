#pragma once
// The text elements of one formula, made through one context that the renderer owns:
// each distinct text is made once and shared by every place that shows it, and the
// raster pixels that replaying the formula paints are counted against a budget as
// each element is asked for, from the font's metrics, before anything is painted.
#include <framework/core/String.h>
#include <framework/draw/Drawing.h>

#include <optional>
#include <unordered_map>

namespace talvex {

class FormulaElements {
public:
	explicit FormulaElements(fw::int64 maxRasterPixels) : maxRasterPixels(maxRasterPixels) {}

	// The italic element of `text` at (0, 0) with width factor 1, its raster pixels
	// taken from the budget; nothing, and nothing taken, when they would pass it.
	std::optional<fw::Drawing> Get(const fw::String& text);

private:
	struct Made {
		fw::Drawing drawing;
		fw::int64 rasterPixels;
	};
	fw::int64 maxRasterPixels;
	fw::int64 rasterPixels = 0;
	std::unordered_map<fw::String, Made> made;
};

} // namespace talvex
