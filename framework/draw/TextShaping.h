#pragma once
// Text made into glyph runs: the face's own glyphs where it has every character and
// none needs shaping, else pango's bidi order, fontconfig's fallback faces and
// harfbuzz's shaping.
#include <framework/draw/GlyphRun.h>

#include <climits>
#include <functional>
#include <vector>

typedef struct _PangoGlyphItem PangoGlyphItem;

namespace fw {

// One line of text in `font`, as runs from the left that follow one another (each
// starts where the one before ends). `dx`, when given, holds one advance per UTF-16
// unit of `text`: each character, or each cluster of characters shaped together,
// then advances by the sum of its units' advances. A font that is not found, or a
// height of 0 or less, gives no runs. A run of more than 30 marks (combining
// characters) is shaped 30 at a time, where Unicode's stream-safe text format would
// cut it: shaping one cluster costs the square of its length.
std::vector<GlyphRun> ShapeText(const WString& text, Font font, const int* dx = nullptr);

// The advance, in the target's units, of the bytes [from, to) of a text.
using ClusterAdvance = std::function<int(int from, int to)>;

// One run of a pango layout line as a glyph run. `text` is the text the layout holds
// (the item's offsets count in it); `requested` is the font the text asked for, whose
// height and style the run keeps when pango took the glyphs from another face.
// Positions are pango's, in the layout's units; with `advance` each cluster advances
// by what it answers instead. Only the clusters that start in the bytes [from, to) of
// `text` are taken: a line of a paragraph shaped whole is a part of an item.
GlyphRun GlyphRunOf(PangoGlyphItem* item, const String& text, const Font& requested,
                    const ClusterAdvance& advance = nullptr, int from = 0, int to = INT_MAX);

} // namespace fw
