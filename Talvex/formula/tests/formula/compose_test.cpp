/*
 * Checks the functions that combine formula parts into drawings: scripts, limits, joins,
 * fractions, brackets, roots, integral and summation signs, powers, function calls and equalities.
 * Many tests use white boxes of chosen sizes so that every placement can be worked out by hand,
 * then read back each part's rectangle in recording order with Placed. Others compare the Describe
 * text of two ways of building the same drawing, such as string arguments against TextElement
 * parts. Scripts and limits are shown at two thirds of their size, truncated, and a text element
 * is 133 units high.
 */
#include <Talvex/formula/Compose.h>
#include <Talvex/formula/ScaledLength.h>
#include <Talvex/formula/TextElement.h>

#include "drawing_reader.h"

#include <limits>

using namespace talvex;
using namespace formula_testing;

TEST(Compose, ScriptsSitOnTheBaseEdgesAtTwoThirdsSize)
{
	// 2/3 of 10 x 133 is 6 x 88, of 20 x 133 is 13 x 88, of 31 x 221 is 20 x 147
	struct Row {
		Size base, sub, sup, size;
		std::vector<Rect> placed;
	};
	// The base sits 44 units down, half the 88-unit superscript, so the superscript's lower half
	// lies beside it. The subscript starts half its truncated height above the base's bottom: 44 +
	// 133 - 73 for a 147-unit subscript. The width is the base plus the wider scaled script, 30 +
	// 13 = 43.
	const Row rows[] = {
		{{30, 133}, {10, 133}, {20, 133}, {43, 221}, {At(0, 44, 30, 133), At(30, 0, 13, 88), At(30, 133, 6, 88)}},
		{{30, 133}, {31, 221}, {3, 133}, {50, 44 + 133 + 73}, {At(0, 44, 30, 133), At(30, 0, 2, 88), At(30, 44 + 133 - 73, 20, 147)}},
	};
	for(const Row& r : rows) {
		Drawing d = DrawWithScripts(Box(r.base.cx, r.base.cy), Box(r.sub.cx, r.sub.cy), Box(r.sup.cx, r.sup.cy));
		EXPECT_EQ(d.GetSize(), r.size);
		EXPECT_EQ(Placed(d), r.placed); // base, superscript, subscript
	}
	// String arguments are expected to become TextElement parts, and an empty string an element of
	// empty text.
	EXPECT_EQ(Describe(DrawWithScripts("x", "i", "2")),
	          Describe(DrawWithScripts(TextElement("x"), TextElement("i"), TextElement("2"))));
	EXPECT_EQ(Describe(DrawWithScripts(Box(5, 5), "i", "")),
	          Describe(DrawWithScripts(Box(5, 5), TextElement("i"), TextElement(""))));
}

TEST(Compose, LimitsAreLeftAlignedBeforeTheBody)
{
	// lower 2/3 of 40 x 133 = 26 x 88, upper 2/3 of 10 x 100 = 6 x 66
	Drawing d = DrawWithLimits(Box(30, 133), Box(40, 133), Box(10, 100));
	// The body goes right of the wider scaled limit (26) and 33 units down, half the upper limit's
	// 66. The lower limit starts half of its 88 units above the body's bottom.
	EXPECT_EQ(d.GetSize(), Size(56, 33 + 133 + 44));
	EXPECT_EQ(Placed(d), (std::vector<Rect>{At(26, 33, 30, 133), At(0, 0, 6, 66), At(0, 33 + 133 - 44, 26, 88)}));
	EXPECT_EQ(Describe(DrawWithLimits("f", "0", "1")),
	          Describe(DrawWithLimits(TextElement("f"), TextElement("0"), TextElement("1"))));
	EXPECT_EQ(Describe(DrawWithLimits(Box(5, 5), "0", "1")),
	          Describe(DrawWithLimits(Box(5, 5), TextElement("0"), TextElement("1"))));
}

TEST(Compose, Joins)
{
	// The shorter part is centred vertically: (221 - 133) / 2 = 44.
	Drawing centred = JoinCentred(Box(20, 133), Box(30, 221));
	EXPECT_EQ(centred.GetSize(), Size(50, 221));
	EXPECT_EQ(Placed(centred), (std::vector<Rect>{At(0, 44, 20, 133), At(20, 0, 30, 221)}));

	// the factors move the right part and size the whole; both parts get the height
	Drawing scaled = JoinScaled(Box(61, 133), 1.3, Box(50, 100), 1.1);
	// The right part starts at int(61 * 1.3) = 79, and the width truncates 79.3 + 55 to 134.
	EXPECT_EQ(scaled.GetSize(), Size(int(61 * 1.3 + 50 * 1.1), 133));
	EXPECT_EQ(Placed(scaled), (std::vector<Rect>{At(0, 0, 61, 133), At(79, 0, 50, 133)}));
}

TEST(Compose, HugeOrUndefinedFactorsAreHeldInRange)
{
	// Products beyond int (or NaN) must not reach the int conversion: they give 0 below
	// and MaxScaledLength above, for joins and text elements alike.
	const int most = int(MaxScaledLength);
	const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
	struct Row {
		double leftFactor, rightFactor;
		int width, rightX, elementWidth; // the element: "x" drawn with leftFactor
	};
	// An element is held in range on its raster width in image pixels, before the division by
	// three pixels per unit, hence most / 3. With the huge factor on the right only, the right
	// part stays at int(61 * 1.0) = 61.
	const Row rows[] = {
		{1e12, 1.0, most, most, most / 3},
		{1.0, 1e12, most, 61, ElementWidth(u"x")},
		{inf, inf, most, most, most / 3},
		{-1.0, 1.0, 0, 0, 0},
		{nan, 1.0, 0, 0, 0},
		{-inf, nan, 0, 0, 0},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(testing::Message() << r.leftFactor << " " << r.rightFactor);
		Drawing joined = JoinScaled(Box(61, 133), r.leftFactor, Box(50, 100), r.rightFactor);
		EXPECT_EQ(joined.GetSize(), Size(r.width, 133));
		EXPECT_EQ(Placed(joined), (std::vector<Rect>{At(0, 0, 61, 133), At(r.rightX, 0, 50, 133)}));
		EXPECT_EQ(DrawTextElement("x", true, 0, 0, r.leftFactor).GetSize(), Size(r.elementWidth, 133));
	}
	// Real text elements are held in range the same way as boxes.
	EXPECT_EQ(JoinScaled(TextElement("x"), 1e12, TextElement("y"), 1.0).GetSize().cx, most);
}

TEST(Compose, FractionRuleLiesOnTheDenominatorTopRow)
{
	Drawing d = DrawFraction(Box(10, 133), Box(13, 221));
	EXPECT_EQ(d.GetSize(), Size(13, 354));
	// The 10-wide numerator is centred over the 13-wide denominator, (13 - 10) / 2 = 1, and the
	// denominator starts at the numerator's height of 133.
	EXPECT_EQ(Placed(d), (std::vector<Rect>{At(1, 0, 10, 133), At(0, 133, 13, 221)}));
	ASSERT_EQ(d.GetOps().size(), 3u);
	const DrawingOp& rule = d.GetOps()[2]; // drawn last
	EXPECT_EQ(rule.kind, DrawingOp::LINE);
	EXPECT_EQ(rule.rect, Rect(0, 133, 13, 133));
	EXPECT_EQ(rule.width, 1);
	EXPECT_EQ(rule.color, fw::Color(0, 0, 0));
}

TEST(Compose, BracketsStretchWithTheirContent)
{
	// The opening bracket is expected at width factor 1.3 and the closing one at 1, so their
	// widths are measured here rather than assumed.
	Drawing open = DrawTextElement("(", true, 0, 0, 1.3), close = TextElement(")");
	int o = open.GetSize().cx, c = close.GetSize().cx;
	// Inner heights below and above 133 check that the brackets take the taller of the content and
	// a text element.
	for(Size inner : {Size(50, 100), Size(50, 300)}) {
		int h = std::max(inner.cy, 133);
		Drawing d = DrawBracketed(Box(inner.cx, inner.cy));
		EXPECT_EQ(d.GetSize(), Size(o + inner.cx + c, h));
		EXPECT_EQ(Placed(d), (std::vector<Rect>{At(0, 0, o + inner.cx, h), At(o + inner.cx, 0, c, h)}));
		// The opening bracket and the content form one nested part, the first operation, with the
		// bracket first inside it.
		Drawing left = d.GetOps()[0].drawing;
		EXPECT_EQ(Placed(left), (std::vector<Rect>{At(0, 0, o, h), At(o, 0, inner.cx, h)}));
		EXPECT_EQ(Describe(left.GetOps()[0].drawing), Describe(open));
	}
}

TEST(Compose, SquareRootOverlinesTheRadicand)
{
	Drawing sign = TextElement("\u221A");
	int s = sign.GetSize().cx;
	Drawing d = DrawSquareRoot(Box(200, 221));
	EXPECT_EQ(d.GetSize(), Size(s + 200, 221));
	// The radicand is moved down one unit and shortened by one, leaving row 0 for the overline,
	// which is drawn third.
	EXPECT_EQ(Placed(d), (std::vector<Rect>{At(0, 0, s, 221), At(s, 1, 200, 220)}));
	EXPECT_EQ(Describe(d.GetOps()[0].drawing), Describe(sign));
	ASSERT_EQ(d.GetOps().size(), 3u);
	EXPECT_EQ(d.GetOps()[2].kind, DrawingOp::LINE);
	EXPECT_EQ(d.GetOps()[2].rect, Rect(s, 0, s + 200, 0)); // to the right edge
}

TEST(Compose, IntegralAndSummationSigns)
{
	Drawing body = Box(30, 133), lower = Box(12, 133), upper = Box(12, 133);
	Drawing limited = DrawWithLimits(body, lower, upper);
	Size w = limited.GetSize();
	struct Row {
		const char* name;
		Drawing drawing, sign;
		int signWidth, offset, drawnWidth;
	};
	// Liberation Serif Italic: "∫" advances 561/2048 em (110 pixels), "∑" 1460 (285)
	const Row rows[] = {
		{"integral", DrawIntegral(body, lower, upper), TextElement("\u222B"), 40, 40 / 3 - 20, 60},
		{"summation", DrawSummation(body, lower, upper), DrawTextElement("\u2211", true, 0, -20, 1.0), 98, 98 / 3, 107},
	};
	// Sign widths follow (advance + 10) / 3: (110 + 10) / 3 = 40 and (285 + 10) / 3 = 98. The
	// limits part is offset by a third of the sign width, minus 20 for the integral (13 - 20 =
	// -7). The sign part is placed wider than its element (60, 107), so it overlaps the limits
	// part.
	for(const Row& r : rows) {
		SCOPED_TRACE(r.name);
		EXPECT_EQ(r.sign.GetSize().cx, r.signWidth);
		EXPECT_EQ(r.drawing.GetSize(), Size(r.offset + w.cx, w.cy));
		EXPECT_EQ(Placed(r.drawing), (std::vector<Rect>{At(0, 0, r.drawnWidth, w.cy), At(r.offset, 0, w.cx, w.cy)}));
		EXPECT_EQ(Describe(r.drawing.GetOps()[0].drawing), Describe(r.sign));
		EXPECT_EQ(Describe(r.drawing.GetOps()[1].drawing), Describe(limited));
	}
}

TEST(Compose, PowerFunctionCallAndEquality)
{
	Drawing x = TextElement("x"), two = TextElement("2");
	Drawing power = DrawPower(x, two);
	EXPECT_EQ(power.GetSize().cy, 221);
	EXPECT_EQ(Describe(power), Describe(DrawWithScripts(x, TextElement(""), two)));
	// An empty text is 10 / 3 = 3 units wide, and two thirds of that truncate to 2.
	EXPECT_EQ(Placed(power)[2], At(x.GetSize().cx, 44 + 133 - 44, 2, 88)); // the empty subscript slot

	EXPECT_EQ(Describe(DrawFunctionCall("cos", x)), Describe(JoinCentred(TextElement("cos"), DrawBracketed(x))));
	EXPECT_EQ(Describe(DrawEquality(x, two)), Describe(JoinCentred(JoinCentred(x, TextElement(" = ")), two)));
}
