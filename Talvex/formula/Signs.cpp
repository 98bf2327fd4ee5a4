// The compositions that add a sign or a bracket to their parts.
#include <Talvex/formula/Compose.h>

#include <Talvex/formula/TextElement.h>
#include <framework/draw/Draw.h>

#include <algorithm>

namespace talvex {

using namespace fw;

namespace {

// The sign, then the body with its limits starting `offset` units right of the
// origin (left of it when negative), the sign stretched to `signWidth` and the height.
Drawing DrawLargeOperator(const Drawing& sign, int offset, int signWidth,
                          const Drawing& body, const Drawing& lower, const Drawing& upper)
{
	Drawing limited = DrawWithLimits(body, lower, upper);
	Size w = limited.GetSize();
	DrawingDraw d(Size(offset + w.cx, w.cy), true);
	d.DrawDrawing(0, 0, signWidth, w.cy, sign);
	d.DrawDrawing(offset, 0, w.cx, w.cy, limited);
	return d;
}

} // namespace

Drawing DrawBracketed(const Drawing& inner)
{
	Drawing opening = DrawTextElement("(", true, 0, 0, 1.3);
	return JoinScaled(JoinScaled(opening, 1.0, inner, 1.0), 1.0, TextElement(")"), 1.0);
}

Drawing DrawSquareRoot(const Drawing& radicand)
{
	Drawing sign = TextElement("\u221A");
	Size s = sign.GetSize(), r = radicand.GetSize();
	int width = s.cx + r.cx, height = std::max(s.cy, r.cy);
	DrawingDraw d(Size(width, height), true);
	d.DrawDrawing(0, 0, s.cx, height, sign);
	d.DrawDrawing(s.cx, 1, r.cx, height - 1, radicand);
	d.DrawLine(s.cx, 0, width, 0, 1, Color(0, 0, 0));
	return d;
}

Drawing DrawIntegral(const Drawing& body, const Drawing& lower, const Drawing& upper)
{
	Drawing sign = TextElement("\u222B");
	int cx = sign.GetSize().cx;
	return DrawLargeOperator(sign, cx / 3 - 20, int(cx * 1.5), body, lower, upper);
}

Drawing DrawSummation(const Drawing& body, const Drawing& lower, const Drawing& upper)
{
	Drawing sign = DrawTextElement("\u2211", true, 0, -20, 1.0);
	int cx = sign.GetSize().cx;
	return DrawLargeOperator(sign, cx / 3, int(cx * 1.1), body, lower, upper);
}

Drawing DrawPower(const Drawing& base, const Drawing& exponent)
{
	return DrawWithScripts(base, TextElement(String()), exponent);
}

Drawing DrawFunctionCall(String name, const Drawing& argument)
{
	return JoinCentred(TextElement(std::move(name)), DrawBracketed(argument));
}

Drawing DrawEquality(const Drawing& left, const Drawing& right)
{
	return JoinCentred(JoinCentred(left, TextElement(" = ")), right);
}

} // namespace talvex
