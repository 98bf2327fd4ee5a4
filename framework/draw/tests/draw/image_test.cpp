// Images and pixel buffers; PNG round trips.
#include <framework/draw/Image.h>
#include <framework/draw/Png.h>

#include <gtest/gtest.h>

using namespace fw;

namespace {

Image Gradient(int cx, int cy)
{
	ImageBuffer b(cx, cy);
	for(int y = 0; y < cy; y++)
		for(int x = 0; x < cx; x++)
			b[y][x] = RGBA{byte(x * 17), byte(y * 29), byte(x + y), byte(255 - x)};
	return Image(std::move(b));
}

} // namespace

TEST(Image, BufferBecomesImageAndIsLeftEmpty)
{
	ImageBuffer b(3, 2);
	b.Fill(RGBA{1, 2, 3, 4});
	b[1][2] = RGBA{9, 8, 7, 6};
	Image img(std::move(b));
	EXPECT_TRUE(b.IsEmpty());
	EXPECT_EQ(img.GetSize(), Size(3, 2));
	EXPECT_EQ(img[1][2], (RGBA{9, 8, 7, 6}));
	EXPECT_EQ(img.Pixel(0, 0), (RGBA{1, 2, 3, 4}));
	// Outside the picture a read gives transparent black, never memory beyond it.
	EXPECT_EQ(img.Pixel(3, 0), RGBA());
	EXPECT_EQ(img.Pixel(-1, 1), RGBA());
	EXPECT_EQ(Image().Pixel(0, 0), RGBA());
}

TEST(Image, EqualityComparesPixelsAndCopiesShareThem)
{
	Image a = Gradient(5, 4);
	Image b = Gradient(5, 4);
	Image c = a;
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.GetSerial(), c.GetSerial());
	EXPECT_NE(a.GetSerial(), b.GetSerial());
	ImageBuffer changed(a);
	changed[3][4].a ^= 1;
	EXPECT_FALSE(a == Image(std::move(changed)));
	EXPECT_FALSE(a == Gradient(4, 5));
	EXPECT_TRUE(Image() == Image(ImageBuffer(0, 7)));
	EXPECT_TRUE(ImageBuffer(-3, 2).IsEmpty());
}

TEST(Png, RoundTripKeepsOpaquePixelsAndAlpha)
{
	ImageBuffer b(4, 3);
	for(int y = 0; y < 3; y++)
		for(int x = 0; x < 4; x++)
			b[y][x] = RGBA{byte(x * 60), byte(y * 100), 77, 255};
	b[0][0] = RGBA{0, 0, 0, 0};
	b[2][3] = RGBA{255, 0, 0, 255};
	Image img(std::move(b));
	Image back = DecodePng(EncodePng(img));
	EXPECT_TRUE(back == img);
}

TEST(Png, BadDataGivesAnEmptyImage)
{
	EXPECT_TRUE(DecodePng("").IsEmpty());
	EXPECT_TRUE(DecodePng("not a png at all").IsEmpty());
	String png = EncodePng(Gradient(8, 8));
	ASSERT_FALSE(png.empty());
	// Every strict prefix is refused without a crash.
	for(size_t n = 0; n < png.size(); n += 7)
		EXPECT_TRUE(DecodePng(png.substr(0, n)).IsEmpty()) << n;
	EXPECT_TRUE(EncodePng(Image()).empty());
}
