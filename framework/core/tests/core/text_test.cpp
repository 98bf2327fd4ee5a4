#include <framework/core/Text.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(Text, LetterCaseOfUtf8Text)
{
	struct Row {
		String text, lower, upper;
	};
	const Row rows[] = {
		{"", "", ""},
		{"Mixed Case 123_!", "mixed case 123_!", "MIXED CASE 123_!"},
		{"\xC3\x86R\xC3\x98 \xC3\xA6r\xC3\xB8", "\xC3\xA6r\xC3\xB8 \xC3\xA6r\xC3\xB8", "\xC3\x86R\xC3\x98 \xC3\x86R\xC3\x98"}, // ÆRØ ærø
		{"\xC3\xBF", "\xC3\xBF", "\xC5\xB8"},                                                                                  // the capital of ÿ lies outside Latin-1
		{"Stra\xC3\x9F"
	     "e",
	     "stra\xC3\x9F"
	     "e",
	     "STRA\xC3\x9F"
	     "E"},                                                                                                        // ß has no one-letter capital
		{"\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1", "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", "\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91"}, // Αλφα
		{"\xC3\x97\xC3\xB7", "\xC3\x97\xC3\xB7", "\xC3\x97\xC3\xB7"},                                                 // × and ÷ are not letters
		{"A\xFF"
	     "b\xC3",
	     "a\xFF"
	     "b\xC3",
	     "A\xFF"
	     "B\xC3"}, // malformed bytes kept as they are
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		EXPECT_EQ(ToLower(r.text), r.lower);
		EXPECT_EQ(ToUpper(r.text), r.upper);
	}
}

TEST(Text, CharacterClasses)
{
	struct Row {
		int c;
		bool space, alnum, upper, lower;
	};
	const Row rows[] = {
		{'A', false, true, true, false},
		{'z', false, true, false, true},
		{'7', false, true, false, false},
		{'_', false, false, false, false},
		{' ', true, false, false, false},
		{'\t', true, false, false, false},
		{'\r', true, false, false, false},
		{13, true, false, false, false},
		{8, false, false, false, false},
		{14, false, false, false, false},
		{0, false, false, false, false},
		{0xA0, false, false, false, false}, // no-break space is not white space here
		{0xC6, false, false, true, false},  // Æ: a letter, but not an ASCII one
		{0xF8, false, false, false, true},  // ø
		{0xDF, false, false, false, true},  // ß
		{0x3A3, false, false, true, false}, // Σ
		{0x3C2, false, false, false, true}, // final ς
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.c);
		EXPECT_EQ(IsSpace(r.c), r.space);
		EXPECT_EQ(IsAlNum(r.c), r.alnum);
		EXPECT_EQ(IsUpper(r.c), r.upper);
		EXPECT_EQ(IsLower(r.c), r.lower);
	}
	EXPECT_EQ(ToUpper(0x3C2), 0x3A3);
	EXPECT_EQ(ToLower(0x3A3), 0x3C3);
	EXPECT_EQ(ToLower(0x130), 0x130); // dotted İ has no one-to-one lower case
}

TEST(Text, TrimRemovesOnlyWhiteSpace)
{
	struct Row {
		String text, left, right;
	};
	const Row rows[] = {
		{"", "", ""},
		{" \t\r\n\v\f", "", ""},
		{"  a b  ", "a b  ", "  a b"},
		{"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"}, // no-break space stays
		{String("\0x\0", 3), String("\0x\0", 3), String("\0x\0", 3)},    // NUL is not white space
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		EXPECT_EQ(TrimLeft(r.text), r.left);
		EXPECT_EQ(TrimRight(r.text), r.right);
	}
}

TEST(Text, AsciiCaseFoldingLeavesOtherBytesAlone)
{
	// "Ä" in UTF-8 is C3 84: neither byte may change, or names with accents would fold
	// onto other names.
	EXPECT_EQ(ToAsciiLower(String("AbZ@[\xC3\x84")), String("abz@[\xC3\x84"));
	EXPECT_TRUE(EqualsAsciiNoCase("Case.TXT", "case.txt"));
	EXPECT_FALSE(EqualsAsciiNoCase("\xC3\x84", "\xC3\xA4"));
	EXPECT_FALSE(EqualsAsciiNoCase("abc", "abcd"));
}
