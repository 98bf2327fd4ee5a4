// Faces through fontconfig and their metrics, checked against the values the
// Windows faces have (the Liberation faces share them).
#include <framework/draw/Font.h>

#include <gtest/gtest.h>

#include <limits>

using namespace fw;

TEST(Font, StandardFacesResolveToTheMetricCompatibleFaces)
{
	struct Row {
		int face;
		const char* name;
		const char* family;
	};
	const Row rows[] = {
		{Font::SERIF, "Times New Roman", "Liberation Serif"},
		{Font::SANSSERIF, "Arial", "Liberation Sans"},
		{Font::MONOSPACE, "Courier New", "Liberation Mono"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(Font::GetFaceName(row.face), row.name);
		for(bool bold : {false, true})
			for(bool italic : {false, true}) {
				FontInfo fi = Font(row.face, 100).Bold(bold).Italic(italic).Info();
				ASSERT_TRUE(fi.IsFound()) << fi.GetError();
				EXPECT_EQ(fi.GetFamily(), row.family);
				EXPECT_NE(fi.GetFileName().find(bold ? "Bold" : ""), String::npos) << fi.GetFileName();
				EXPECT_NE(fi.GetFileName().find(italic ? "Italic" : ""), String::npos) << fi.GetFileName();
			}
	}
	EXPECT_TRUE(Font(Font::STDFONT, 12).Info().IsFound());
}

TEST(Font, AFaceThatIsNotInstalledIsReportedNotReplaced)
{
	int face = Font::FindFaceNameIndex("No Such Face Talvex");
	EXPECT_EQ(Font::FindFaceNameIndex("no such face TALVEX"), face);
	EXPECT_EQ(Font::GetFaceName(face), "No Such Face Talvex");
	FontInfo fi = Font(face, 100).Info();
	EXPECT_FALSE(fi.IsFound());
	EXPECT_NE(fi.GetError().find("No Such Face Talvex"), String::npos) << fi.GetError();
	EXPECT_EQ(fi.GetAscent(), 0);
	EXPECT_EQ(fi.GetWidth('x'), 0);
	EXPECT_EQ(fi.GetFamily(), "");

	FontInfo none = Font(Font::GetFaceCount() + 5, 100).Info();
	EXPECT_FALSE(none.IsFound());
	EXPECT_FALSE(none.GetError().empty());
}

TEST(Font, SerifMetricsAtTheFormulaHeight)
{
	// Times New Roman has 2048 units to the em, a cell of 1825 + 443 units, and these
	// advance widths: x 1024, space 512, i 569, W 1933, √ 1124.
	FontInfo fi = Font(Font::SERIF, 400).Info();
	ASSERT_TRUE(fi.IsFound()) << fi.GetError();
	EXPECT_EQ(fi.GetAscent(), 356);
	EXPECT_EQ(fi.GetDescent(), 87);
	EXPECT_EQ(fi.GetHeight(), 443);
	EXPECT_EQ(fi.GetWidth('x'), 200);
	EXPECT_EQ(fi.GetWidth(' '), 100);
	EXPECT_EQ(fi.GetWidth('i'), 111);
	EXPECT_EQ(fi.GetTextWidth(u"xix"), 511);
	EXPECT_EQ(GetTextSize("xix", Font(Font::SERIF, 400)), Size(511, 443));
	for(int ch : {0x221A, 0x222B, 0x2211}) {
		EXPECT_TRUE(fi.HasChar(ch)) << ch;
		EXPECT_GT(fi.GetWidth(ch), 0) << ch;
	}
	// A character the face lacks advances nothing.
	EXPECT_FALSE(fi.HasChar(0xE123));
	EXPECT_EQ(fi.GetWidth(0xE123), 0);
	EXPECT_EQ(Font(Font::SERIF, 400).GetHeight(), 400);
}

TEST(Font, AdvancesAreRoundedPerGlyphAndScaleWithHeight)
{
	// Widths are per character, so a text's width is the sum of its characters'.
	Font f(Font::SANSSERIF, 13);
	FontInfo fi = f.Info();
	WString text = u"Hello, World";
	int sum = 0;
	for(char16_t c : text)
		sum += fi.GetWidth(c);
	EXPECT_EQ(fi.GetTextWidth(text), sum);
	// Courier New: every character 1229 units of 2048.
	FontInfo mono = Font(Font::MONOSPACE, 2048).Info();
	for(int ch : {'i', 'W', ' ', '.'})
		EXPECT_EQ(mono.GetWidth(ch), 1229) << char(ch);
	EXPECT_EQ(Font(Font::MONOSPACE, 10).Info().GetWidth('W'), 6);
}

TEST(Font, HugeHeightsAndLongTextsSaturateInsteadOfWrapping)
{
	// Times New Roman (2048 units to the em): ascent 1825, descent 443, i 569, W 1933.
	const int most = std::numeric_limits<int>::max();
	struct Row {
		int height;
		WString text;
		int ascent, cellHeight, width;
	};
	const Row rows[] = {
		{1000000, WString(3000, u'i'), 891113, 1107422, 3000 * 277832},
		{1000000, WString(3000, u'W'), 891113, 1107422, most}, // 3000 x 943848 passes int
		{most, u"W", 1913651199, most, 2026897407},            // ascent + descent passes int
		{most, u"WW", 1913651199, most, most},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(::testing::Message() << r.height << " x" << r.text.size());
		FontInfo fi = Font(Font::SERIF, r.height).Info();
		ASSERT_TRUE(fi.IsFound()) << fi.GetError();
		EXPECT_EQ(fi.GetAscent(), r.ascent);
		EXPECT_EQ(fi.GetHeight(), r.cellHeight);
		EXPECT_GE(fi.GetLineHeight(), fi.GetHeight());
		EXPECT_EQ(fi.GetTextWidth(r.text), r.width);
		EXPECT_EQ(GetTextSize(r.text, Font(Font::SERIF, r.height)), Size(r.width, r.cellHeight));
	}
}
