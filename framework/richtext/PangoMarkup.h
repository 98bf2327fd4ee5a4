#pragma once
// Rich text as Pango markup, for widgets that show a short document in one label
// (message boxes).
#include <framework/richtext/RichText.h>

namespace fw {

// The document as Pango markup: paragraphs end in line feeds (the last one not),
// table rows are lines with their cells separated by tabs, objects are left out.
// Character formats become span attributes: bold, italic, underline (dashed too),
// strike-out, small capitals, super- and subscript, ink and paper, and links as
// underlined blue text that opens nothing. The built-in face (Arial) and the
// standard face stand for the widget's own font, and heights are taken relative to
// 100 dots (12 pt), so that a plain QTF text looks like the widget's own text at
// `basePoints`; other faces are named. The result is always well-formed markup
// (control characters other than tab and line feed are dropped).
String AsPangoMarkup(const RichText& text, double basePoints);

// The alignment of the first paragraph (ParaFormat::LEFT when there is none): a
// label aligns all its lines alike.
int FirstParagraphAlign(const RichText& text);

} // namespace fw
