/*
 * Builds formula drawings out of smaller ones: scripts beside a base, limits beside a body, two
 * parts side by side, and fractions. Each function measures its parts, makes a DrawingDraw of the
 * combined size, draws the parts at computed offsets into it and returns it. The String overloads
 * wrap each string in a TextElement first. Scripts and limits share Attach and differ only in
 * which side the small parts take.
 */
#include <Talvex/formula/Compose.h>

#include <Talvex/formula/ScaledLength.h>
#include <Talvex/formula/TextElement.h>
#include <framework/draw/Draw.h>

#include <algorithm>

namespace talvex {

using namespace fw;

namespace {

// Each side times the double nearest to 2/3, truncated.
Size TwoThirds(const Drawing& d)
{
	const double k = 2.0 / 3.0;
	Size sz = d.GetSize();
	// int() truncates: 10 by 7 gives 6 by 4.
	return Size(int(sz.cx * k), int(sz.cy * k));
}

void Place(DrawingDraw& d, const Drawing& part, int x, int y, Size sz)
{
	// The part is drawn into the box of size sz at (x, y).
	d.DrawDrawing(x, y, sz.cx, sz.cy, part);
}

void Place(DrawingDraw& d, const Drawing& part, int x, int y)
{
	Place(d, part, x, y, part.GetSize());
}

// The main part with `below` and `above` at 2/3 size beside it, on its right (scripts)
// or left-aligned on its left (limits); their middles lie on its bottom and top edges.
// Placed main, above, below.
Drawing Attach(const Drawing& main, const Drawing& below, const Drawing& above, bool onLeft)
{
	// Example: main 30x20 with both small parts 15x12, so 10x8: width 40, height 4 + 20 + 4 = 28;
	// above at y 0, main at y 4, below at y 20, middles on main's edges at 4 and 24.
	Size a = main.GetSize(), b = TwoThirds(below), t = TwoThirds(above);
	int width = a.cx + std::max(b.cx, t.cx);
	// x is the column of the small parts: after main, or at 0 for limits.
	int x = onLeft ? 0 : a.cx;
	DrawingDraw d(Size(width, t.cy / 2 + a.cy + b.cy / 2), true);
	// For limits, main moves right so the wider small part fits before it.
	Place(d, main, onLeft ? width - a.cx : 0, t.cy / 2);
	Place(d, above, x, 0, t);
	Place(d, below, x, t.cy / 2 + a.cy - b.cy / 2, b);
	return d;
}

} // namespace

Drawing DrawWithScripts(const Drawing& base, const Drawing& subscript, const Drawing& superscript)
{
	return Attach(base, subscript, superscript, false);
}

Drawing DrawWithScripts(String base, String subscript, String superscript)
{
	return DrawWithScripts(TextElement(std::move(base)), TextElement(std::move(subscript)),
	                       TextElement(std::move(superscript)));
}

Drawing DrawWithScripts(const Drawing& base, String subscript, String superscript)
{
	return DrawWithScripts(base, TextElement(std::move(subscript)), TextElement(std::move(superscript)));
}

Drawing DrawWithLimits(const Drawing& body, const Drawing& lower, const Drawing& upper)
{
	return Attach(body, lower, upper, true);
}

Drawing DrawWithLimits(String body, String lower, String upper)
{
	return DrawWithLimits(TextElement(std::move(body)), TextElement(std::move(lower)),
	                      TextElement(std::move(upper)));
}

Drawing DrawWithLimits(const Drawing& body, String lower, String upper)
{
	return DrawWithLimits(body, TextElement(std::move(lower)), TextElement(std::move(upper)));
}

Drawing JoinCentred(const Drawing& left, const Drawing& right)
{
	Size l = left.GetSize(), r = right.GetSize();
	int height = std::max(l.cy, r.cy);
	DrawingDraw d(Size(l.cx + r.cx, height), true);
	// Integer halving centres vertically: heights 20 and 15 put the shorter one at y 2.
	Place(d, left, 0, (height - l.cy) / 2);
	Place(d, right, l.cx, (height - r.cy) / 2);
	return d;
}

Drawing JoinScaled(const Drawing& left, double leftFactor, const Drawing& right, double rightFactor)
{
	Size l = left.GetSize(), r = right.GetSize();
	int height = std::max(l.cy, r.cy);
	// Width comes from the weighted sum; both parts are stretched to the taller height.
	DrawingDraw d(Size(ScaledLength(l.cx * leftFactor + r.cx * rightFactor), height), true);
	Place(d, left, 0, 0, Size(l.cx, height));
	// Right starts at left's weighted width, though left is drawn at its full width l.cx.
	Place(d, right, ScaledLength(l.cx * leftFactor), 0, Size(r.cx, height));
	return d;
}

Drawing DrawFraction(const Drawing& numerator, const Drawing& denominator)
{
	Size n = numerator.GetSize(), m = denominator.GetSize();
	int width = std::max(n.cx, m.cx);
	DrawingDraw d(Size(width, n.cy + m.cy), true);
	// Each part is centred in the wider of the two widths.
	Place(d, numerator, (width - n.cx) / 2, 0);
	Place(d, denominator, (width - m.cx) / 2, n.cy);
	// A one-pixel black rule at y = n.cy, the numerator's bottom and the denominator's top.
	d.DrawLine(0, n.cy, width, n.cy, 1, Color(0, 0, 0));
	return d;
}

} // namespace talvex
