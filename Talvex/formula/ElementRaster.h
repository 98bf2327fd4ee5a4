#pragma once
// The rasters of a text element, painted whenever a replay shows them, so that a
// formula's drawing holds its texts, not their pixels: the opaque raster of the
// element's box, and strips of its glyphs' ink past the box. The face's cell is
// taller than its em and italic glyphs lean past their advances, so descenders,
// brackets and overhangs lie partly outside the box; the strips, transparent where
// they meet the box, draw them whole while the box stays what it is.
//
// Each raster is painted at its own resolution unless it is shown at under half of
// it; then at the resolution it is shown at, so that a formula painted small costs
// the pixels it covers, not its elements' full rasters.
#include <framework/draw/Drawing.h>

#include <memory>
#include <vector>

namespace talvex {

constexpr int ImagePerUnit = 3; // raster pixels per drawing unit

// The pixels of the box raster of a w x h element at its own resolution.
fw::int64 RasterPixels(int w, int h);

// The box raster of an element of w x h pixels: the text at (x, y) in black on white.
std::shared_ptr<const fw::ImageMaker> BoxRaster(fw::WString text, fw::Font font, int x, int y, int w, int h);

// Where the text's ink past the box of a w x h element lies, in the element's units
// (its box is w / 3 x h / 3 of them) and within an em of the box: strips beside,
// above and below the box, none when all the ink lies inside.
std::vector<fw::Rect> OverhangUnits(const fw::WString& text, const fw::Font& font, int x, int y, int w, int h);

// The layer of one such strip: the text's ink, black with its coverage as alpha,
// transparent wherever it meets the box.
std::shared_ptr<const fw::ImageMaker> OverhangRaster(fw::WString text, fw::Font font, int x, int y, int w, int h,
                                                     fw::Rect units);

} // namespace talvex
