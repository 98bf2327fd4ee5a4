#pragma once
// Byte-wise text tests: nothing is folded to one case, and '\0' bytes inside the
// texts count like any other byte.
#include <framework/core/String.h>

namespace talvex {

// The bytes of `part` stand in `text` at `position`; false for a negative position or
// one where the part would reach past the end. An empty part matches at every
// position from 0 to the text's length.
bool TextMatchesAt(const fw::String& text, const fw::String& part, int position);
bool TextStartsWith(const fw::String& text, const fw::String& part);
bool TextEndsWith(const fw::String& text, const fw::String& part);

} // namespace talvex
