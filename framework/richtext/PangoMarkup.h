#pragma once
// The small part of QTF that message boxes need, as Pango markup.
#include <framework/core/String.h>

namespace fw {

// Renders `qtf` as Pango markup. Understood: byte 0 (end of text), byte 1 (raw text up
// to the next byte 1, or to the end), bytes 2-31 (dropped), the backquote escape,
// "&" (a paragraph break, written as a line feed), brackets whose code list holds
// only "*", "/" and "_" (bold, italic, underline), and "]" (closes the innermost
// bracket; ignored when none is open). Any other bracket is shown literally together
// with its "]". Brackets still open at the end are closed. The result is always
// well-formed markup in valid UTF-8: malformed bytes become U+FFFD.
String QtfToPangoMarkup(const String& qtf);

} // namespace fw
