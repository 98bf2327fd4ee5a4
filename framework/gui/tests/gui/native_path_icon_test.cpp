// Path icons from the installed icon theme, and the built-in arrow.
#include <framework/core/FileSystem.h>
#include <framework/draw/Png.h>
#include <framework/gui/CtrlImg.h>
#include <framework/gui/NativePathIcon.h>
#include <testing/Xvfb.h>

#include <gtest/gtest.h>

using namespace fw;

namespace {

Image ThemeIcon(const char* file)
{
	return DecodePng(LoadFile(String("/usr/share/icons/Adwaita/16x16/") + file));
}

// The same picture: equal alpha and equal colour once weighted by alpha (a PNG read
// through cairo keeps colours premultiplied, so a faint pixel's colour is rounded).
bool SamePicture(const Image& a, const Image& b)
{
	if(a.GetSize() != b.GetSize())
		return false;
	for(int y = 0; y < a.GetHeight(); y++)
		for(int x = 0; x < a.GetWidth(); x++) {
			RGBA p = a[y][x], q = b[y][x];
			auto weighted = [](int c, int alpha) { return c * alpha / 255; };
			if(p.a != q.a || std::abs(weighted(p.r, p.a) - weighted(q.r, q.a)) > 1 || std::abs(weighted(p.g, p.a) - weighted(q.g, q.a)) > 1 || std::abs(weighted(p.b, p.a) - weighted(q.b, q.a)) > 1)
				return false;
		}
	return true;
}

} // namespace

TEST(NativePathIcon, GivesTheThemesSixteenPixelIconOfTheContentType)
{
	struct Row {
		const char* path;
		bool folder;
		const char* icon;
	};
	const Row rows[] = {
		{"/no/such/folder", true, "mimetypes/inode-directory.png"},
		{"/tmp", true, "mimetypes/inode-directory.png"},
		{"notes.txt", false, "mimetypes/text-x-generic.png"},
		{"/no/such/file.txt", false, "mimetypes/text-x-generic.png"},
		{"blob.unknownextension", false, "mimetypes/application-x-generic.png"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.path);
		Image expected = ThemeIcon(row.icon);
		ASSERT_EQ(expected.GetSize(), Size(16, 16)) << "the adwaita-icon-theme package is missing";
		Image icon = NativePathIcon(row.path, row.folder);
		EXPECT_EQ(icon.GetSize(), Size(16, 16));
		EXPECT_TRUE(SamePicture(icon, expected));
	}
	// The name alone decides; the path is never looked at.
	EXPECT_TRUE(SamePicture(NativePathIcon("/tmp/x.txt", false), ThemeIcon("mimetypes/text-x-generic.png")));
}

TEST(NativePathIcon, WithTheWindowSystemUpComesFromTheDisplaysTheme)
{
	String error;
	ASSERT_TRUE(fw::testing::StartWindowSystem(&error)) << error;
	// A bare X server sets no theme, so GTK's default one answers.
	EXPECT_TRUE(SamePicture(NativePathIcon("/tmp", true), ThemeIcon("mimetypes/inode-directory.png")));
	EXPECT_TRUE(SamePicture(NativePathIcon("a.txt"), ThemeIcon("mimetypes/text-x-generic.png")));
}

TEST(CtrlImg, SmallRightIsARightArrowInsideItsBorder)
{
	Image arrow = CtrlImg::smallright();
	ASSERT_EQ(arrow.GetSize(), Size(8, 8));
	int left = 8, right = -1, opaque = 0;
	for(int y = 0; y < 8; y++)
		for(int x = 0; x < 8; x++) {
			RGBA p = arrow[y][x];
			EXPECT_TRUE(p.a == 0 || p == (RGBA{0, 0, 0, 255}));
			if(p.a) {
				EXPECT_TRUE(x > 0 && x < 7 && y > 0 && y < 7) << x << "," << y;
				left = std::min(left, x);
				right = std::max(right, x);
				opaque++;
			}
		}
	EXPECT_GT(opaque, 8);
	// The point is on the right: the right-most column holds fewer pixels than the
	// shaft's.
	auto column = [&](int x) {
		int n = 0;
		for(int y = 0; y < 8; y++)
			n += arrow[y][x].a != 0;
		return n;
	};
	EXPECT_LT(column(right), column(left + 1) + 1);
	EXPECT_GT(column(4), column(right));
	EXPECT_EQ(CtrlImg::smallright().GetSerial(), arrow.GetSerial());
}
