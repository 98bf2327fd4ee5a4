// Painting into images: rectangles, lines, text, images, masks and the alpha plane.
#include <framework/draw/ImageDraw.h>

#include "draw_fixture.h"

#include <memory>
#include <thread>
#include <vector>

using namespace fw;
using namespace fw::draw_testing;

TEST(ImageDraw, RectanglesAndLinesCoverWholePixels)
{
	ImageDraw w(10, 8);
	w.DrawRect(0, 0, 10, 8, White());
	w.DrawRect(2, 1, 3, 2, Color(255, 0, 0));
	w.DrawLine(0, 5, 4, 5, 1, Color(0, 0, 255)); // row 5, columns 0..3
	w.DrawLine(9, 7, 9, 3, 1, Color(0, 128, 0)); // column 9, rows 4..7
	w.DrawRect(0, 0, 1, 1, Color());             // Null fills nothing
	Image img = w;
	EXPECT_EQ(InkBox(img, Rgb(255, 255, 255)), Rect(0, 1, 10, 8));
	EXPECT_EQ(img[1][2], Rgb(255, 0, 0));
	EXPECT_EQ(img[2][4], Rgb(255, 0, 0));
	EXPECT_EQ(img[3][4], Rgb(255, 255, 255));
	for(int x = 0; x < 9; x++)
		EXPECT_EQ(img[5][x], x < 4 ? Rgb(0, 0, 255) : Rgb(255, 255, 255)) << x;
	for(int y = 0; y < 8; y++)
		EXPECT_EQ(img[y][9], y >= 4 ? Rgb(0, 128, 0) : Rgb(255, 255, 255)) << y;
	EXPECT_EQ(img[0][0], Rgb(255, 255, 255));
}

TEST(ImageDraw, FrameOfFourLinesClosesOnTheBorder)
{
	// Four lines around an 8 x 8 square, each from corner to corner, colour every
	// border pixel and nothing inside.
	ImageDraw w(8, 8);
	w.DrawRect(0, 0, 8, 8, White());
	Color grey = GrayColor(100);
	w.DrawLine(0, 0, 7, 0, 1, grey);
	w.DrawLine(7, 0, 7, 7, 1, grey);
	w.DrawLine(7, 7, 0, 7, 1, grey);
	w.DrawLine(0, 7, 0, 0, 1, grey);
	Image img = w;
	for(int y = 0; y < 8; y++)
		for(int x = 0; x < 8; x++) {
			bool border = x == 0 || y == 0 || x == 7 || y == 7;
			EXPECT_EQ(img[y][x], border ? Rgb(grey) : Rgb(255, 255, 255)) << x << "," << y;
		}
}

TEST(ImageDraw, TextSitsOnTheBaselineAtTopPlusAscent)
{
	Font font(Font::SERIF, 400);
	FontInfo fi = font.Info();
	ASSERT_TRUE(fi.IsFound()) << fi.GetError();
	int w = fi.GetTextWidth(u"x") + 10;
	ImageDraw d(w, 400);
	d.DrawRect(0, 0, w, 400, White());
	d.DrawText(0, 0, "x", font, Color(0, 0, 0));
	Image img = d;
	SaveForLook(img, "draw_text_x");
	Rect ink = InkBox(img, Rgb(255, 255, 255));
	// The x stands on the baseline (356) and is about 0.45 em high, inside its advance.
	EXPECT_NEAR(ink.bottom, fi.GetAscent(), 2);
	EXPECT_NEAR(ink.Height(), 185, 10);
	EXPECT_GE(ink.left, 0);
	EXPECT_LE(ink.right, fi.GetWidth('x') + 2);

	// Moved by (30, -20), the ink moves with it.
	ImageDraw d2(w + 30, 400);
	d2.DrawRect(0, 0, w + 30, 400, White());
	d2.DrawText(30, -20, "x", font, Color(0, 0, 0));
	Rect moved = InkBox(d2, Rgb(255, 255, 255));
	EXPECT_EQ(moved, Rect(ink.left + 30, ink.top - 20, ink.right + 30, ink.bottom - 20));
}

TEST(ImageDraw, TextAdvancesByTheIntegerWidthsOrByDx)
{
	Font font(Font::MONOSPACE, 40);
	FontInfo fi = font.Info();
	ImageDraw a(200, 60), b(200, 60);
	for(ImageDraw* d : {&a, &b})
		d->DrawRect(0, 0, 200, 60, White());
	a.DrawText(0, 0, "I", font, Color(0, 0, 0));
	a.DrawText(fi.GetWidth('I'), 0, "I", font, Color(0, 0, 0));
	b.DrawText(0, 0, "II", font, Color(0, 0, 0));
	EXPECT_TRUE(Image(a) == Image(b));
	int dx[] = {50, 50};
	ImageDraw c(200, 60);
	c.DrawRect(0, 0, 200, 60, White());
	c.DrawText(0, 0, u"II", font, Color(0, 0, 0), dx);
	Rect box = InkBox(c, Rgb(255, 255, 255));
	Rect first = InkBox(a, Rgb(255, 255, 255));
	EXPECT_EQ(box.left, first.left);
	EXPECT_EQ(box.right - box.left, 50 + (first.right - first.left) - fi.GetWidth('I'));
}

TEST(ImageDraw, ImagesScaleIntoTheirRectangleAndMasksPaintOneColour)
{
	ImageBuffer b(2, 2);
	b[0][0] = Rgb(255, 0, 0);
	b[0][1] = Rgb(0, 255, 0);
	b[1][0] = Rgb(0, 0, 255);
	b[1][1] = RGBA{0, 0, 0, 0};
	Image src(std::move(b));

	ImageDraw w(8, 4);
	w.DrawRect(0, 0, 8, 4, White());
	w.DrawImage(0, 0, src);
	w.DrawImage(4, 0, 4, 4, src, Color(10, 20, 30));
	Image img = w;
	EXPECT_EQ(img[0][0], Rgb(255, 0, 0));
	EXPECT_EQ(img[0][1], Rgb(0, 255, 0));
	EXPECT_EQ(img[1][0], Rgb(0, 0, 255));
	EXPECT_EQ(img[1][1], Rgb(255, 255, 255)); // transparent: the white shows
	EXPECT_EQ(img[2][0], Rgb(255, 255, 255)); // nothing outside the rectangle
	// The mask: opaque corners in the ink, the transparent corner left white.
	EXPECT_EQ(img[0][4], Rgb(10, 20, 30));
	EXPECT_EQ(img[3][4], Rgb(10, 20, 30));
	EXPECT_EQ(img[3][7], Rgb(255, 255, 255));

	// Scaled up 3 times on x and 2 times on y, the corners keep their colours.
	ImageDraw big(6, 4);
	big.DrawImage(0, 0, 6, 4, src);
	Image s = big;
	EXPECT_EQ(s[0][0], Rgb(255, 0, 0));
	EXPECT_EQ(s[0][5], Rgb(0, 255, 0));
	EXPECT_EQ(s[3][0], Rgb(0, 0, 255));
}

TEST(ImageDraw, WithoutTheAlphaPlaneEveryPixelIsOpaque)
{
	ImageDraw w(3, 3);
	w.DrawRect(1, 1, 1, 1, White());
	Image img = w;
	for(int y = 0; y < 3; y++)
		for(int x = 0; x < 3; x++)
			EXPECT_EQ(img[y][x].a, 255);
	EXPECT_EQ(img[0][0], Rgb(0, 0, 0)); // the start is black
	EXPECT_EQ(img[1][1], Rgb(255, 255, 255));
}

// An opaque image shares the painted pixels until they are read; painting on, taking
// the alpha plane or dropping the painter must leave an image as it was when taken.
TEST(ImageDraw, AnImageKeepsThePixelsOfTheMomentItWasTaken)
{
	auto painted = [](int red) {
		ImageBuffer b(2, 1);
		b[0][0] = RGBA{byte(red), 0, 0, 255};
		b[0][1] = RGBA{0, 0, 0, 255};
		return Image(std::move(b));
	};
	auto draw = std::make_unique<ImageDraw>(2, 1);
	draw->DrawRect(0, 0, 1, 1, Color(10, 0, 0));
	Image first = *draw, again = *draw;
	draw->DrawRect(0, 0, 1, 1, Color(20, 0, 0)); // neither image was read yet
	Image second = *draw;
	draw->Alpha().DrawRect(0, 0, 2, 1, White());
	Image third = *draw;
	draw->DrawRect(0, 0, 1, 1, Color(30, 0, 0));
	Image fourth = *draw;
	draw.reset();
	std::vector<std::thread> readers;
	std::vector<int> reds(8);
	for(size_t i = 0; i < reds.size(); i++)
		readers.emplace_back([&, i] { reds[i] = (i % 2 ? first : fourth)[0][0].r; });
	for(auto& t : readers)
		t.join();
	for(size_t i = 0; i < reds.size(); i++)
		EXPECT_EQ(reds[i], i % 2 ? 10 : 30);
	EXPECT_EQ(first, painted(10));
	EXPECT_EQ(again, painted(10));
	EXPECT_NE(first.GetSerial(), again.GetSerial());
	EXPECT_EQ(second, painted(20));
	EXPECT_EQ(third, painted(20));
	EXPECT_EQ(fourth, painted(30));
	EXPECT_EQ(ImageBuffer(second)[0][0], (RGBA{20, 0, 0, 255}));
}

TEST(ImageDraw, TheAlphaPlaneStartsTransparentAndKeepsAMaskedIconsTransparency)
{
	ImageBuffer b(4, 1);
	b[0][0] = RGBA{200, 100, 50, 255};
	b[0][1] = RGBA{200, 100, 50, 128};
	b[0][2] = RGBA{200, 100, 50, 0};
	b[0][3] = RGBA{0, 0, 255, 255};
	Image icon(std::move(b));

	ImageDraw w(5, 1);
	w.Alpha().DrawImage(0, 0, icon, GrayColor(255));
	w.DrawImage(0, 0, icon);
	Image img = w;
	EXPECT_EQ(img[0][0], (RGBA{200, 100, 50, 255}));
	EXPECT_EQ(img[0][1].a, 128);
	EXPECT_NEAR(img[0][1].r, 200, 2);
	EXPECT_NEAR(img[0][1].g, 100, 2);
	EXPECT_NEAR(img[0][1].b, 50, 2);
	EXPECT_EQ(img[0][2].a, 0);
	EXPECT_EQ(img[0][3], (RGBA{0, 0, 255, 255}));
	EXPECT_EQ(img[0][4].a, 0); // never drawn on the alpha plane
}

TEST(ImageDraw, TextInAFaceThatIsNotInstalledIsNotDrawn)
{
	Font missing(Font::FindFaceNameIndex("Face That Is Not Installed"), 40);
	ImageDraw w(100, 50);
	w.DrawRect(0, 0, 100, 50, White());
	w.DrawText(0, 0, "text", missing, Color(0, 0, 0));
	EXPECT_EQ(InkBox(w, Rgb(255, 255, 255)), Rect());
	// The same call in an installed face draws.
	w.DrawText(0, 0, "text", Font(Font::SANSSERIF, 40), Color(0, 0, 0));
	EXPECT_NE(InkBox(w, Rgb(255, 255, 255)), Rect());
}
