#pragma once
// The raster of a text element, painted whenever a replay shows it, so that a
// formula's drawing holds its texts, not their pixels.
//
// Each raster is painted at its own resolution unless it is shown at under half of
// it; then at the resolution it is shown at, so that a formula painted small costs
// the pixels it covers, not its elements' full rasters.
#include <framework/draw/Drawing.h>

#include <memory>

namespace talvex {

constexpr int ImagePerUnit = 3; // raster pixels per drawing unit

// The pixels of the box raster of a w x h element at its own resolution.
fw::int64 RasterPixels(int w, int h);

// The box raster of an element of w x h pixels: the text at (x, y) in black on white.
std::shared_ptr<const fw::ImageMaker> BoxRaster(fw::WString text, fw::Font font, int x, int y, int w, int h);

} // namespace talvex
