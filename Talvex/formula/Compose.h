#pragma once
// Compositions of formula drawings. Each records a new drawing of the size it
// computes and places its parts into it; a part placed into a rectangle other than
// its own size is stretched on each axis separately. Parts are opaque, so where two
// overlap the one placed later hides the other: the placing orders are part of what
// these functions draw. "2/3 size" is each side times 2/3, truncated.
#include <framework/core/String.h>
#include <framework/draw/Drawing.h>

namespace talvex {

// The base with the subscript and the superscript at 2/3 size on its right, their
// vertical middles on the base's bottom and top edges. Placed base, superscript,
// subscript.
fw::Drawing DrawWithScripts(const fw::Drawing& base, const fw::Drawing& subscript, const fw::Drawing& superscript);
// The same over the italic text elements of the three texts.
fw::Drawing DrawWithScripts(fw::String base, fw::String subscript, fw::String superscript);
fw::Drawing DrawWithScripts(const fw::Drawing& base, fw::String subscript, fw::String superscript);

// The body with the limits at 2/3 size on its left, both left-aligned at x = 0, the
// upper limit's middle on the body's top edge and the lower one's on its bottom edge.
// Placed body, upper, lower.
fw::Drawing DrawWithLimits(const fw::Drawing& body, const fw::Drawing& lower, const fw::Drawing& upper);
fw::Drawing DrawWithLimits(fw::String body, fw::String lower, fw::String upper);
fw::Drawing DrawWithLimits(const fw::Drawing& body, fw::String lower, fw::String upper);

// Side by side, each at its own size, centred vertically.
fw::Drawing JoinCentred(const fw::Drawing& left, const fw::Drawing& right);
// Side by side, both stretched to the common height; the factors place the right part
// at trunc(left width x leftFactor) and size the whole, they do not scale the parts.
// Those products are held between 0 and MaxScaledLength (ScaledLength.h).
fw::Drawing JoinScaled(const fw::Drawing& left, double leftFactor, const fw::Drawing& right, double rightFactor);
// The numerator centred over the denominator, no gap, a rule on the denominator's top row.
fw::Drawing DrawFraction(const fw::Drawing& numerator, const fw::Drawing& denominator);

// "(", the inner drawing, ")": the brackets and the inner drawing stretched to the
// taller of them; the "(" element is 1.3 times as wide as its text.
fw::Drawing DrawBracketed(const fw::Drawing& inner);
// The root sign stretched to the radicand's height, the radicand one unit lower, and
// a line over it.
fw::Drawing DrawSquareRoot(const fw::Drawing& radicand);
// The integral sign, then the body with its limits, overlapping the sign.
fw::Drawing DrawIntegral(const fw::Drawing& body, const fw::Drawing& lower, const fw::Drawing& upper);
// The summation sign, then the body with its limits.
fw::Drawing DrawSummation(const fw::Drawing& body, const fw::Drawing& lower, const fw::Drawing& upper);
// The base with the exponent as superscript and an empty element as subscript.
fw::Drawing DrawPower(const fw::Drawing& base, const fw::Drawing& exponent);
// The element of the name, then the bracketed argument.
fw::Drawing DrawFunctionCall(fw::String name, const fw::Drawing& argument);
// The left side, " = ", the right side.
fw::Drawing DrawEquality(const fw::Drawing& left, const fw::Drawing& right);

} // namespace talvex
