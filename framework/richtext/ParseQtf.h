#pragma once
// The QTF reader.
#include <framework/richtext/RichText.h>

namespace fw {

// Reads QTF text into a document. Any text gives a document: a command that makes no
// sense is kept as literal text, brackets left open at the end are closed, and text
// bytes that are not UTF-8 become U+FFFD. Readings chosen where the format is not
// documented:
// - "[" whose code list has no ending space is a literal "[";
// - a paragraph takes its paragraph codes from the last bracket closed in it (so
//   "[P B]&" starts a new page and "[l96; x]::" keeps its margin in a cell), and its
//   own character format from there too unless that bracket was opened inside its
//   text (a bold word); a bracket closed right after one that applied a style gives
//   it nothing, as the style replaced its codes;
// - a backquote escapes the next byte that is not one of the ignored bytes 2-31;
// - bold, italic and the other switches set their attribute (they do not toggle);
// - a style used before its definition gets the definition (the text is read again
//   once the styles are known); an unknown style number gives style 0;
// - the outermost level starts from style 0, so text under no "s" code and the other
//   style definitions there take its format; style 0's own definition starts from
//   the built-in format (Arial, 12 pt), which also holds where there is no style 0;
// - the character set "{...}" is recorded; text is always decoded as UTF-8;
// - object payloads are kept raw; an object whose payload cannot be decoded shows
//   as an empty box of its size;
// - tables nest up to 32 deep; a deeper "{{" is literal text.
RichText ParseQTF(const String& qtf);
RichText ParseQTF(const char* qtf);

// The colour of a QTF colour code that stands alone ("3", "b", "(128.0.255)",
// "(204)", "N"); Null for "N" and for a code that is not a colour.
Color QtfColor(const String& code);

// The height in dots of a QTF height digit 0-9 (6 pt to 48 pt).
int QtfHeightDigit(int digit);

namespace detail {

// The work of reading a QTF text, for tests that bound it by the text's size.
struct QtfReadWork {
	size_t passed = 0;  // bytes the readings went through, counted once per reading
	size_t scanned = 0; // bytes the scans of code lists looked at, literal ones included
};
RichText ParseQTF(const String& qtf, QtfReadWork& work);

} // namespace detail

} // namespace fw
