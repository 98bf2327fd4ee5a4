#pragma once
// Folding of Western European accented letters into plain ASCII letters.
#include <framework/core/String.h>
#include <framework/core/Text.h>

namespace talvex {

// The plain form of one character: one letter for an accented one ("é" -> "e"), two
// or three for the letters that are written so ("Æ" -> "AE", "Ð" -> "ETH"), else the
// character itself in UTF-8.
fw::String FoldAccent(fw::wchar c);
// True for the blank, the ASCII punctuation except '+' and '`', and a fixed list of
// typographic marks and currency signs.
bool IsPunctMark(fw::wchar c);
// The text with every character folded. A letter that becomes several at the start of
// a capitalised word is written in title case ("Ærø" -> "Aeroe").
fw::String FoldAccents(fw::String text);

} // namespace talvex
