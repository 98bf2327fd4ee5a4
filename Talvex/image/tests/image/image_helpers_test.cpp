// The picture helpers on real icons of the installed theme.
#include <Talvex/image/ImageHelpers.h>

#include <Talvex/Talvex/FileFlags.h>

#include <framework/core/FileSystem.h>
#include <framework/gui/NativePathIcon.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace fw;
using namespace talvex;

namespace {

RGBA Px(int r, int g, int b, int a = 255) { return RGBA{byte(r), byte(g), byte(b), byte(a)}; }

Image Numbered(int cx, int cy)
{
	ImageBuffer b(cx, cy);
	for(int y = 0; y < cy; y++)
		for(int x = 0; x < cx; x++)
			b[y][x] = Px(x, y, x * y, 255 - x);
	return Image(std::move(b));
}

// A folder with a real folder and file, and shortcuts of every kind to them.
class ShortcutFolder : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(DirectoryCreate(P("dir")));
		ASSERT_TRUE(SaveFile(P("doc.txt"), "text"));
		ASSERT_TRUE(SaveFile(P("plain.lnk"), "not a link"));
		Link("dir", "dir.lnk");        // relative target
		Link(P("doc.txt"), "doc.lnk"); // absolute target
		Link("missing", "gone.lnk");   // dangling
		Link("b.lnk", "a.lnk");        // a loop of two
		Link("a.lnk", "b.lnk");
		Link("self.lnk", "self.lnk"); // a loop of one
		Link("dir.lnk", "chain.lnk"); // a shortcut to a shortcut to the folder
	}
	String P(const char* name) const { return tmp / name; }
	void Link(const String& target, const char* name) { ASSERT_EQ(symlink(target.c_str(), P(name).c_str()), 0); }

	fw::testing::TempFolder tmp;
};

// The pixels outside the bottom-left 8 x 8 square are the icon's own; the square is
// the opaque white overlay with its grey frame.
void ExpectIconWithOverlay(const Image& result, const Image& icon)
{
	ASSERT_FALSE(icon.IsEmpty());
	ASSERT_EQ(result.GetSize(), icon.GetSize());
	int h = icon.GetHeight();
	for(int y = 0; y < h; y++)
		for(int x = 0; x < icon.GetWidth(); x++) {
			SCOPED_TRACE(::testing::Message() << x << "," << y);
			bool inOverlay = x < 8 && y >= h - 8;
			if(!inOverlay) {
				RGBA a = result[y][x], b = icon[y][x];
				EXPECT_EQ(a.a, b.a);
				if(b.a > 32) { // colours of nearly transparent pixels lose precision
					EXPECT_NEAR(a.r, b.r, 2);
					EXPECT_NEAR(a.g, b.g, 2);
					EXPECT_NEAR(a.b, b.b, 2);
				}
				continue;
			}
			bool border = x == 0 || x == 7 || y == h - 8 || y == h - 1;
			if(border)
				EXPECT_EQ(result[y][x], Px(100, 100, 100));
			else
				EXPECT_TRUE(result[y][x] == Px(255, 255, 255) || result[y][x] == Px(0, 0, 0));
		}
}

} // namespace

TEST(RandomColor, IsTheSpecialFormOfAFreshRandomNumber)
{
	Color first = RandomColor();
	bool differs = false;
	for(int i = 0; i < 8; i++) {
		Color c = RandomColor();
		EXPECT_NE(c.GetRaw() & 0x80000000u, 0u);
		EXPECT_NE(c, Color(c.GetR(), c.GetG(), c.GetB()));
		differs |= c != first;
	}
	EXPECT_TRUE(differs);
}

TEST(CropImage, CopiesThePixelsInsideTheRectangle)
{
	Image img = Numbered(6, 5);
	Image strip = CropImage(img, Rect(2, 3, 5, 4));
	ASSERT_EQ(strip.GetSize(), Size(3, 1));
	for(int x = 0; x < 3; x++)
		EXPECT_EQ(strip[0][x], img[3][x + 2]);
	EXPECT_TRUE(CropImage(img, Rect(0, 0, 6, 5)) == img);
}

TEST(CropImage, ReadsOnlyInsideTheImage)
{
	Image img = Numbered(6, 5);
	struct Row {
		Rect rect;
		Rect inside;
		const char* why;
	};
	const Row rows[] = {
		{Rect(3, 3, 3, 5), Rect(), "no width"},
		{Rect(4, 2, 1, 4), Rect(), "right before left"},
		{Rect(-2, -3, 2, 2), Rect(0, 0, 2, 2), "over the top-left corner"},
		{Rect(4, 3, 60, 50), Rect(4, 3, 6, 5), "over the bottom-right corner"},
		{Rect(-10, -10, 100, 100), Rect(0, 0, 6, 5), "around the whole image"},
		{Rect(6, 0, 9, 5), Rect(), "just right of the image"},
		{Rect(-4, -4, 0, 0), Rect(), "just above-left of the image"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.why);
		Image part = CropImage(img, row.rect);
		ASSERT_EQ(part.GetSize(), row.inside.GetSize());
		for(int y = 0; y < part.GetHeight(); y++)
			for(int x = 0; x < part.GetWidth(); x++)
				EXPECT_EQ(part[y][x], img[y + row.inside.top][x + row.inside.left]);
	}
	EXPECT_TRUE(CropImage(Image(), Rect(0, 0, 4, 4)).IsEmpty());
}

TEST_F(ShortcutFolder, WithoutFollowingAShortcutShowsItsOwnIcon)
{
	for(int flags : {0, TO_RECYCLE_BIN | OVERRIDE_READONLY}) {
		Image own = PathIconWithArrow(P("dir.lnk").c_str(), false, flags);
		EXPECT_TRUE(own == NativePathIcon(P("dir.lnk"), false));
		EXPECT_FALSE(own == NativePathIcon(P("dir"), true));
	}
	// Not a shortcut: the plain icon, also with the flag.
	EXPECT_TRUE(PathIconWithArrow(P("doc.txt").c_str(), false, FOLLOW_SHORTCUTS) == NativePathIcon(P("doc.txt")));
	EXPECT_TRUE(PathIconWithArrow(P("dir").c_str(), true, FOLLOW_SHORTCUTS) == NativePathIcon(P("dir"), true));
	// No path at all: the icon of a file without a name, not a crash.
	for(int flags : {0, int(FOLLOW_SHORTCUTS)})
		EXPECT_TRUE(PathIconWithArrow(nullptr, false, flags) == NativePathIcon(""));
}

TEST_F(ShortcutFolder, AFollowedShortcutToAFolderShowsTheFolderWithTheArrow)
{
	Image folder = NativePathIcon(P("dir"), true);
	ASSERT_EQ(folder.GetSize(), Size(16, 16));
	for(bool isFolder : {false, true}) {
		SCOPED_TRACE(isFolder);
		Image result = PathIconWithArrow(P("dir.lnk").c_str(), isFolder, FOLLOW_SHORTCUTS);
		ExpectIconWithOverlay(result, folder);
	}
	ExpectIconWithOverlay(PathIconWithArrow(P("chain.lnk").c_str(), false, FOLLOW_SHORTCUTS), folder);
	// The folder icon has transparent pixels outside the overlay, and they stay so.
	bool transparent = false;
	for(int y = 0; y < 8; y++)
		for(int x = 8; x < 16; x++)
			transparent |= folder[y][x].a == 0;
	EXPECT_TRUE(transparent);
}

TEST_F(ShortcutFolder, AFollowedShortcutToAFileShowsThatFilesIcon)
{
	Image text = NativePathIcon(P("doc.txt"));
	EXPECT_FALSE(text == NativePathIcon(P("dir"), true));
	ExpectIconWithOverlay(PathIconWithArrow(P("doc.lnk").c_str(), true, FOLLOW_SHORTCUTS), text);
	// A ".lnk" file that is no link stands for itself.
	Image plain = NativePathIcon(P("plain.lnk"));
	ExpectIconWithOverlay(PathIconWithArrow(P("plain.lnk").c_str(), false, FOLLOW_SHORTCUTS), plain);
}

TEST_F(ShortcutFolder, ADanglingOrLoopingShortcutShowsItsOwnIcon)
{
	for(const char* name : {"gone.lnk", "a.lnk", "self.lnk"})
		for(bool isFolder : {false, true}) {
			SCOPED_TRACE(name);
			Image result = PathIconWithArrow(P(name).c_str(), isFolder, FOLLOW_SHORTCUTS);
			EXPECT_TRUE(result == NativePathIcon(P(name), isFolder));
			EXPECT_FALSE(result.IsEmpty());
		}
}

TEST_F(ShortcutFolder, TheOverlayIsDrawnOnFirstNeedAndThenKept)
{
	const Image& overlay = detail::ShortcutArrowOverlay();
	bool drawnBefore = !overlay.IsEmpty();
	PathIconWithArrow(P("dir.lnk").c_str(), false, 0);
	PathIconWithArrow(P("gone.lnk").c_str(), false, FOLLOW_SHORTCUTS);
	EXPECT_EQ(overlay.IsEmpty(), !drawnBefore); // no call so far needed it
	PathIconWithArrow(P("dir.lnk").c_str(), false, FOLLOW_SHORTCUTS);
	ASSERT_EQ(overlay.GetSize(), Size(8, 8));
	uint64 serial = overlay.GetSerial();
	PathIconWithArrow(P("doc.lnk").c_str(), false, FOLLOW_SHORTCUTS);
	EXPECT_EQ(overlay.GetSerial(), serial);
	for(int y = 0; y < 8; y++)
		for(int x = 0; x < 8; x++)
			EXPECT_EQ(overlay[y][x].a, 255);
}
