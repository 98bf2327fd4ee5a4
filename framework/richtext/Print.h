#pragma once
// Printing rich text page by page into any drawing target.
#include <framework/draw/Draw.h>
#include <framework/richtext/RichText.h>

namespace fw {

// Lays the document out into pages the size of `page` (in the target's units, dots
// on a dots target) and draws each page into `page` between a StartPage and an
// EndPage call of the target. Lines are broken and shaped with pango in the faces of
// Font; a paragraph that starts a new page, or does not fit, goes to the next page;
// table rows move whole to the next page when they do not fit (a row taller than a
// page goes on over several pages, cut at each page's end), and a table's header rows
// are repeated on each page it continues on. An empty document prints one empty page. Returns the number of
// pages printed.
int Print(Draw& w, const RichText& text, const Rect& page);

} // namespace fw
