#pragma once
// Rich text as HTML 4.01 (Transitional) with its style sheet.
#include <framework/core/Index.h>
#include <framework/core/VectorMap.h>
#include <framework/richtext/RichText.h>
#include <framework/richtext/Zoom.h>

namespace fw {

// The HTML of the document's body, for a page whose style sheet holds AsCss(css).
// - Paragraphs are P elements whose formats are CSS classes: each distinct paragraph
//   style is added to `css` (an existing entry is reused, so one list can serve
//   several texts) and written as class "qtfN", N its position in `css`. Character
//   formats that differ from the paragraph's are inline styles on SPAN elements.
// - Lengths and font sizes are dots scaled by `zoom` into pixels.
// - A link that is a key of `links` is written as its value; one of the form
//   key + "#" + rest as the key's value + "#" + rest; any other as it stands.
//   "javascript:", "vbscript:" and "data:" links, and links over 2048 bytes, are not
//   written as links. Consecutive runs with one link share one A element.
// - A labelled paragraph starts with an anchor named by the label's value in
//   `labels`, or by the label itself when it is no key there.
// - Tables are TABLE elements, header rows in THEAD; nested tables nest.
// - Objects are painted into PNG files in `outdir`, named from `namebase` (its file
//   title) + "_" + a number + ".png", and shown as IMG elements; an object that cannot
//   be painted is an empty box of its size. Pictures of the same size whose colour
//   channels differ by at most `imtolerance` are written once and shared; a negative
//   tolerance gives every object its own file. A picture is at most 4096 pixels on
//   its longer side (larger objects are painted scaled down and shown at full size).
// - `escape` replaces text: every occurrence of a key in a text run is written as its
//   value (the longest key wins where several start at one place). Values are text
//   too: like all text they are HTML-escaped, so they can carry no markup.
String EncodeHtml(const RichText& text, Index<String>& css, const VectorMap<String, String>& links,
                  const VectorMap<String, String>& labels, const String& outdir, const String& namebase,
                  Zoom zoom = Zoom(8, 40), const VectorMap<String, String>& escape = {},
                  int imtolerance = 0);

// The style sheet for the classes EncodeHtml collected in `css`: one rule per entry,
// ".qtfN { ... }", each on a line of its own.
String AsCss(const Index<String>& css);

} // namespace fw
