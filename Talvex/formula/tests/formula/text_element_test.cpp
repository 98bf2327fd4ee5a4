#include <Talvex/formula/Compose.h>
#include <Talvex/formula/TextElement.h>

#include "drawing_reader.h"

#include <framework/core/Utf.h>

using namespace talvex;
using namespace formula_testing;

namespace {

// The raster of a plain element's box.
fw::Image RasterOf(const Drawing& element)
{
	EXPECT_TRUE(IsElement(element));
	return element.GetOps().empty() ? fw::Image() : element.GetOps()[0].GetImage();
}

// The first row of the raster that holds ink, or -1.
int FirstInkRow(const fw::Image& image)
{
	for(int y = 0; y < image.GetHeight(); y++)
		for(int x = 0; x < image.GetWidth(); x++)
			if(image[y][x].r < 128)
				return y;
	return -1;
}

} // namespace

TEST(TextElement, FaceIsTheMetricCompatibleSerif)
{
	fw::FontInfo info = ElementFontInfo();
	ASSERT_TRUE(info.IsFound()) << info.GetError();
	EXPECT_EQ(info.GetFamily(), "Liberation Serif");
}

TEST(TextElement, EmptyTextIsTheSlackAlone)
{
	Drawing e = TextElement("");
	EXPECT_EQ(e.GetSize(), Size(3, 133));
	ASSERT_EQ(e.GetOps().size(), 1u);
	EXPECT_EQ(e.GetOps()[0].kind, DrawingOp::IMAGE);
	EXPECT_EQ(e.GetOps()[0].rect, Rect(0, 0, 3, 133));
	fw::Image raster = e.GetOps()[0].GetImage();
	EXPECT_EQ(raster.GetSize(), Size(10, 400));
	for(int y = 0; y < 400; y++)
		for(int x = 0; x < 10; x++)
			ASSERT_EQ(raster[y][x], (fw::RGBA{255, 255, 255, 255})) << x << "," << y;
}

TEST(TextElement, WidthIsTheSumOfAdvancesPlusSlack)
{
	// Numbers from Liberation Serif Italic's own advance table (2048 units per em):
	// "a" advances 1024 (200 pixels at 400), "(" 682 (133.2, rounded to 133).
	EXPECT_EQ(TextElement("a").GetSize(), Size(70, 133));                      // (200 + 10) / 3
	EXPECT_EQ(DrawTextElement("(", true, 0, 0, 1.3).GetSize(), Size(61, 133)); // trunc(143 * 1.3) / 3
	EXPECT_EQ(RasterOf(DrawTextElement("(", true, 0, 0, 1.3)).GetWidth(), 185);

	struct Row {
		const char* text;
		bool italic;
		double factor;
	};
	const Row rows[] = {
		{"x", true, 1.0},
		{"Wave", true, 1.0},
		{"Wave", false, 1.0},             // the regular face measures differently
		{"\xCE\xB1+\xCE\x92", true, 1.0}, // Greek letters are measured as one character each
		{"ERROR: (1,1): missing number\n", true, 1.0},
		{"mm", true, 2.5},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		Drawing e = DrawTextElement(r.text, r.italic, 0, 0, r.factor);
		EXPECT_EQ(e.GetSize(), Size(ElementWidth(fw::ToUtf16(r.text), r.factor, r.italic), 133));
		EXPECT_TRUE(IsElement(e));
		EXPECT_EQ(Placed(e, DrawingOp::IMAGE)[0], Rect(0, 0, e.GetSize().cx, 133));
	}
	EXPECT_NE(TextElement("Wave").GetSize(), DrawTextElement("Wave", false, 0, 0, 1.0).GetSize());
}

TEST(TextElement, InkIsBlackOnOpaqueWhiteAtTheOffset)
{
	fw::Image plain = RasterOf(DrawTextElement("\u2211", true, 0, 0, 1.0));
	fw::Image raised = RasterOf(DrawTextElement("\u2211", true, 0, -20, 1.0));
	int top = FirstInkRow(plain);
	ASSERT_GT(top, 20);
	EXPECT_EQ(FirstInkRow(raised), top - 20);
	EXPECT_EQ(plain.Pixel(0, 0), (fw::RGBA{255, 255, 255, 255}));
	bool black = false;
	for(int y = 0; y < plain.GetHeight(); y++)
		for(int x = 0; x < plain.GetWidth(); x++) {
			ASSERT_EQ(plain[y][x].a, 255);
			black = black || plain[y][x] == fw::RGBA{0, 0, 0, 255};
		}
	EXPECT_TRUE(black);
}

TEST(TextElement, UnderscoreStartsASubscript)
{
	Drawing empty = TextElement("");
	struct Row {
		const char* text;
		Drawing expected;
	};
	const Row rows[] = {
		{"x_i", DrawWithScripts(TextElement("x"), TextElement("i"), empty)},
		{"x_i_j", DrawWithScripts(TextElement("x"), TextElement("i,j"), empty)},
		// the rest 'b,c_d' is split again: base 'b,c', subscript 'd'
		{"a_b_c_d", DrawWithScripts(TextElement("a"), DrawWithScripts(TextElement("b,c"), TextElement("d"), empty), empty)},
		{"_", DrawWithScripts(empty, empty, empty)},
		{"x_", DrawWithScripts(TextElement("x"), empty, empty)},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		EXPECT_EQ(Describe(TextElement(r.text)), Describe(r.expected));
	}
	EXPECT_EQ(TextElement("x_i").GetSize().cy, 88 / 2 + 133 + 88 / 2);
	// on the subscript path the element's own style, offset and factor are not used
	EXPECT_EQ(Describe(DrawTextElement("x_i", false, 7, 9, 2.0)), Describe(TextElement("x_i")));
}

TEST(TextElement, LongSubscriptChainIsCut)
{
	String chain;
	for(int i = 0; i < 10000; i++)
		chain += "x_";
	Drawing e = TextElement(chain);
	EXPECT_EQ(Depth(e), MaxSubscriptLinks + 1); // one drawing per link, then the innermost rest
	EXPECT_GT(e.GetSize().cx, 0);
}

TEST(TextElement, LongTextKeepsItsSizeWithABoundedRaster)
{
	for(int letters : {200, 1000000}) {
		SCOPED_TRACE(letters);
		String text(letters, 'm');
		fw::WString wide(letters, u'm');
		Drawing e = TextElement(text);
		EXPECT_EQ(e.GetSize(), Size(ElementWidth(wide), 133));
		fw::Image raster = RasterOf(e);
		EXPECT_EQ(raster.GetWidth(), MaxElementRasterWidth);
		EXPECT_LE(raster.GetHeight(), 400);
		EXPECT_GE(raster.GetHeight(), 1);
		if(letters == 200) {
			EXPECT_GT(FirstInkRow(raster), 0); // still readable ink at the lower resolution
		}
	}
}
