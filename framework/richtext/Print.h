#pragma once
// Printing rich text page by page into any drawing target.
#include <framework/draw/Draw.h>
#include <framework/richtext/RichText.h>

namespace fw {

// Lays the document out into pages the size of `page` (in the target's units, dots
// on a dots target) and draws each page into `page` between a StartPage and an
// EndPage call of the target. Each paragraph is shaped once with pango and harfbuzz in
// the faces of Font and broken into lines on the shaped runs; a paragraph that starts
// a new page, or does not fit, goes to the next page. Table rows move whole to the
// next page when they do not fit; a row that no page holds whole starts under what
// the page holds and goes on over the next pages, each cell cut at its own line
// boundaries; a table's header rows are repeated on each page it continues on.
// Objects larger than the page are scaled down to fit it, keeping their aspect. An
// empty document prints one empty page. Returns the number of pages printed.
int Print(Draw& w, const RichText& text, const Rect& page);

} // namespace fw
