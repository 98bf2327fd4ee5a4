#pragma once
// Text elements of a formula: a text in an opaque raster image (black on white, face
// 1 at height 400) placed in a drawing at three image pixels per drawing unit, so
// every element is 133 units high. The element is sized from the font's advances; its
// raster is painted each time the drawing is replayed and let go afterwards, so a
// drawing of many elements holds their texts, not their pixels. How the rasters are
// painted, and the glyphs' ink past the element's box: ElementRaster.h.
//
// Long texts: an element keeps the size computed from the font's advances however
// long its text is, but its raster is at most MaxElementRasterWidth pixels wide. A
// wider element is painted at a lower resolution (raster, font and character places
// scaled alike, the drawing stretching the raster back to the element's size), so a
// text of a million letters costs kilobytes of raster, not gigabytes.
//
// Subscript chains: a text is split at "_" at most MaxSubscriptLinks times; the rest
// of a longer chain stays one element, "_" and all, so that no text nests drawings
// deeper than the stack can replay.
#include <framework/core/String.h>
#include <framework/draw/Drawing.h>

namespace talvex {

constexpr int MaxElementRasterWidth = 16384;
constexpr int MaxSubscriptLinks = 64;

// The element of `text`, drawn at (x, y) image pixels inside its raster, its width the
// sum of the characters' advances plus 10, times `widthFactor`. A text holding "_" is
// a base with a subscript instead: the text before the first "_" as base, the rest,
// its first "_" turned into ",", as subscript, and an empty superscript; those three
// parts are made as italic elements at (0, 0) with factor 1, and the rest is split
// again when it still holds a "_".
fw::Drawing DrawTextElement(fw::String text, bool italic, int x, int y, double widthFactor);

// The italic element at (0, 0) with width factor 1: every text of a formula is one.
fw::Drawing TextElement(fw::String text);

// An element and the raster pixels that one replay of it paints (the rasters of all
// its parts when it is a base with a subscript).
struct CountedElement {
	fw::Drawing drawing;
	fw::int64 rasterPixels = 0;
};

// DrawTextElement's element with its raster pixels.
CountedElement CountedTextElement(fw::String text, bool italic, int x, int y, double widthFactor);

} // namespace talvex
