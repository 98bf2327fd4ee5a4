#pragma once
// The colour keywords of CSS (and SVG) with their sRGB values.
#include <framework/core/Color.h>

namespace talvex {

struct NamedColor {
	const char* keyword; // lower-case ASCII
	fw::Color color;
};

// 147 keywords in ascending strcmp order, then an end marker with an empty keyword
// and the Null colour.
constexpr int NamedColorCount = 148;
extern const NamedColor NamedColorTable[NamedColorCount];

// The keyword's colour, or the Null colour when the table does not hold it. The
// comparison is exact: no case folding, no trimming, no numeric forms.
fw::Color ColorFromName(const char* keyword);

} // namespace talvex
