// Sizes and values a caller should not pass, and what the targets do with them: a
// clear result, never a crash or a target that stops drawing.
#include <framework/draw/Drawing.h>
#include <framework/draw/ImageDraw.h>
#include <framework/draw/PdfDraw.h>
#include <framework/draw/TextShaping.h>

#include "draw_fixture.h"

using namespace fw;
using namespace fw::draw_testing;

namespace {

// Wider than any cairo image surface (32767 pixels a side).
constexpr int kBeyondSurface = 40000;

Image Stripes(int cx, int cy)
{
	ImageBuffer b(cx, cy);
	for(int y = 0; y < cy; y++)
		for(int x = 0; x < cx; x++)
			b[y][x] = x < cx / 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255);
	return Image(std::move(b));
}

} // namespace

TEST(BadInput, AnImageWiderThanASurfaceIsPaintedWhole)
{
	// A text element of some 200 letters at the formula height is wider than any cairo
	// surface: it is painted in tiles, and what crosses from one to the next is painted
	// as in one piece.
	Font font(Font::SERIF, 400);
	ImageDraw wide(kBeyondSurface, 400), small(600, 400);
	for(ImageDraw* w : {&wide, &small}) {
		w->DrawRect(0, 0, kBeyondSurface, 400, White());
		w->Alpha().DrawRect(0, 0, kBeyondSurface, 400, White());
	}
	int x0 = 16384 - 250; // across the first seam
	wide.DrawText(x0, 0, "Wxg", font.Italic(), Color(0, 0, 0));
	wide.DrawImage(x0 - 100, 100, 500, 50, Stripes(4, 4));
	wide.DrawRect(kBeyondSurface - 2, 399, 2, 1, Color(255, 0, 0));
	small.DrawText(250, 0, "Wxg", font.Italic(), Color(0, 0, 0));
	small.DrawImage(150, 100, 500, 50, Stripes(4, 4));
	Image w = wide, s = small;
	ASSERT_EQ(w.GetSize(), Size(kBeyondSurface, 400));
	int differ = 0;
	for(int y = 0; y < 400; y++)
		for(int x = 0; x < 600; x++)
			differ += !(w[y][x + x0 - 250] == s[y][x]);
	EXPECT_EQ(differ, 0);
	EXPECT_NE(InkBox(s, Rgb(255, 255, 255)), Rect());
	EXPECT_EQ(w[399][kBeyondSurface - 1], Rgb(255, 0, 0));
	EXPECT_EQ(w[399][kBeyondSurface - 3], Rgb(255, 255, 255));
}

TEST(BadInput, AnImageDrawOfAbsurdSizeGivesAnEmptyImage)
{
	for(bool alpha : {false, true}) {
		SCOPED_TRACE(alpha);
		for(Size size : {Size(1 << 15, 1 << 14), Size(1 << 23, 1)}) { // 2 GiB of pixels; a side of 2^23
			ImageDraw w(size);
			w.DrawRect(0, 0, 10, 3, White());
			if(alpha)
				w.Alpha().DrawRect(0, 0, 10, 3, White());
			EXPECT_TRUE(w.GetImage().IsEmpty());
			EXPECT_EQ(w.GetSize(), Size());
		}
	}
	ImageDraw negative(-4, 7);
	negative.Alpha().DrawRect(0, 0, 4, 4, White());
	EXPECT_TRUE(negative.GetImage().IsEmpty());
}

TEST(BadInput, AVeryWideImageIsDrawnReduced)
{
	// Half red, half blue: reduced into 10 x 2 pixels, the halves land where they
	// belong. Past about 31000 pixels cairo's own scaling paints nothing, past 32767
	// cairo cannot hold the image at all.
	for(int width : {32000, kBeyondSurface}) {
		SCOPED_TRACE(width);
		Image wide = Stripes(width, 2);
		ImageDraw plain(10, 2);
		plain.DrawImage(0, 0, 10, 2, wide);
		Image p = plain;
		EXPECT_EQ(p[1][1], Rgb(255, 0, 0));
		EXPECT_EQ(p[1][8], Rgb(0, 0, 255));

		ImageDraw masked(10, 2);
		masked.DrawRect(0, 0, 10, 2, White());
		masked.DrawImage(0, 0, 10, 2, wide, Color(0, 128, 0));
		Image m = masked;
		EXPECT_EQ(m[1][1], Rgb(0, 128, 0));
		EXPECT_EQ(m[1][8], Rgb(0, 128, 0));

		PdfDraw pdf(600, 600);
		pdf.DrawImage(0, 0, 600, 600, wide);
		EXPECT_EQ(pdf.Finish().compare(0, 5, "%PDF-"), 0);
	}
	EXPECT_TRUE(EncodePng(Stripes(kBeyondSurface, 1)).empty()); // no PNG of it, rather than a crash
}

TEST(BadInput, AnAbsurdFontHeightDoesNotStopLaterDrawing)
{
	// The face is shared by every target: text too large for FreeType must leave it
	// usable for the next target too.
	ImageDraw w(20, 20);
	w.DrawText(0, 0, "x", Font(Font::SERIF, 2000000000), Color(255, 255, 255));
	w.DrawText(0, 0, "x", Font(Font::SERIF, 70000), Color(255, 255, 255));
	w.DrawText(0, 0, "x", Font(Font::SERIF, -40), Color(255, 255, 255));
	w.DrawRect(5, 5, 2, 2, Color(255, 0, 0));
	EXPECT_EQ(Image(w)[6][6], Rgb(255, 0, 0));
	ImageDraw next(40, 40);
	next.DrawText(0, 0, "x", Font(Font::SERIF, 40), Color(255, 255, 255));
	EXPECT_NE(InkBox(next, Rgb(0, 0, 0)), Rect());
}

TEST(BadInput, ExtremeCoordinatesDoNotStopLaterDrawing)
{
	ImageDraw w(20, 20);
	w.DrawRect(INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX, Color(0, 0, 255));
	w.DrawLine(INT_MIN / 2, 3, INT_MAX / 2, 3, INT_MAX, Color(0, 255, 0));
	w.DrawEllipse(Rect(0, 0, INT_MAX, 2), Color(0, 255, 0), INT_MAX, Color(0, 255, 0));
	w.DrawArc(Rect(-5, -5, 5, 5), Point(0, 0), Point(0, 0), 3, Color(0, 255, 0));
	w.Clipoff(Rect(INT_MAX - 5, 0, INT_MAX, 5));
	w.End();
	w.DrawRect(5, 5, 2, 2, Color(255, 0, 0));
	EXPECT_EQ(Image(w)[6][6], Rgb(255, 0, 0));
}

TEST(BadInput, WidthsOfHugeTextsSaturate)
{
	// Three letters at an em of 2^30, or three advances of 2^30, pass int's range: the
	// width is held at INT_MAX and the glyphs stay in order, never wrapped to the left.
	const int huge = 1 << 30;
	const std::vector<int> dx(3, huge);
	struct Row {
		const char* what;
		WString text;
		Font font;
		const int* dx;
	} rows[] = {
		{"the face's own advances", u"Wax", Font(Font::STDFONT, huge), nullptr},
		{"advances given", u"Wax", Font(Font::STDFONT, 20), dx.data()},
		{"advances given to shaped text", u"\u05E9\u05DC\u05D5", Font(Font::STDFONT, 20), dx.data()},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		std::vector<GlyphRun> runs = ShapeText(row.text, row.font, row.dx);
		ASSERT_EQ(runs.size(), 1u);
		EXPECT_EQ(runs[0].width, INT_MAX);
		ASSERT_EQ(runs[0].glyphs.size(), 3u);
		for(size_t i = 1; i < 3; i++)
			EXPECT_GT(runs[0].glyphs[i].x, runs[0].glyphs[i - 1].x) << i;

		DrawingDraw dd(100, 100);
		dd.DrawText(10, 5, row.text, row.font, Color(0, 0, 0), row.dx);
		Drawing d = dd;
		ASSERT_EQ(d.GetOps().size(), 1u);
		EXPECT_EQ(d.GetOps()[0].rect.left, 10);
		EXPECT_EQ(d.GetOps()[0].rect.right, INT_MAX);

		// A run recorded or painted right of 0 ends at INT_MAX too; an underlined text
		// painted into an image adds its run widths to its start.
		DrawingDraw glyphs(100, 100);
		glyphs.DrawGlyphs(10, 50, runs[0], Color(0, 0, 0));
		Drawing g = glyphs;
		ASSERT_EQ(g.GetOps().size(), 1u);
		EXPECT_EQ(g.GetOps()[0].rect.right, INT_MAX);
		if(row.dx) {
			ImageDraw image(100, 100);
			image.DrawText(10, 5, row.text, Font(row.font).Underline(), Color(0, 0, 0), row.dx);
		}
	}
}
