#pragma once
// Byte-wise text replacement and backward search. Positions and lengths count bytes;
// comparisons are exact.
#include <framework/core/String.h>

namespace talvex {

// The value in decimal ("%ld").
fw::String FormatLong(long value);

// Every occurrence of `sought`, taken left to right without overlap, replaced;
// inserted text is not searched again. An empty `sought` leaves the text unchanged.
fw::String ReplaceAll(fw::String text, fw::String sought, fw::String replacement);
// Every byte equal to `sought` replaced; the length never changes.
fw::String ReplaceChar(fw::String text, char sought, char replacement);

// 0 when the `length` bytes of text from `position` equal the first `length` bytes of
// sought; otherwise the difference (as signed bytes, text minus sought) of the first
// differing pair. A range that does not fit inside text or sought never matches:
// nothing beyond either end is read.
int MatchesAt(const fw::String& text, int position, const fw::String& sought, int length);

// The greatest position not above `from` at which sought occurs, or -1; an empty
// sought gives `from`. REQUIRES: 0 <= from <= length of text (asserted in debug
// builds; any build gives -1 otherwise).
int FindBackwards(const fw::String& text, const fw::String& sought, int from);

} // namespace talvex
