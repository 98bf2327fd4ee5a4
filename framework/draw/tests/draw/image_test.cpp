// Images and pixel buffers.
#include <framework/draw/Image.h>

#include "draw_fixture.h"

using namespace fw;
using namespace fw::draw_testing;

// The buffer is indexed row first, so b[1][2] is row 1, column 2, the last pixel of this 3 x 2
// buffer, while Pixel takes x before y.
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
	// A copy keeps the serial of the image it came from, while two separately built images with
	// equal pixels get different serials and still compare equal.
	EXPECT_EQ(a.GetSerial(), c.GetSerial());
	EXPECT_NE(a.GetSerial(), b.GetSerial());
	ImageBuffer changed(a);
	// Flipping the lowest alpha bit of one pixel is enough to make the images unequal, so equality
	// looks at every channel, alpha included.
	changed[3][4].a ^= 1;
	EXPECT_FALSE(a == Image(std::move(changed)));
	EXPECT_FALSE(a == Gradient(4, 5));
	// A zero-width buffer and a negative-width buffer are both empty, and an empty image equals a
	// default one.
	EXPECT_TRUE(Image() == Image(ImageBuffer(0, 7)));
	EXPECT_TRUE(ImageBuffer(-3, 2).IsEmpty());
}
