#include <Talvex/Talvex/TextReplace.h>

#include <gtest/gtest.h>

#include <climits>

using namespace fw;
using namespace talvex;

TEST(TextReplace, FormatLong)
{
	EXPECT_EQ(FormatLong(0), "0");
	EXPECT_EQ(FormatLong(-42), "-42");
	EXPECT_EQ(FormatLong(INT_MIN), "-2147483648");
	EXPECT_EQ(FormatLong(INT_MAX), "2147483647");
	EXPECT_EQ(FormatLong(LONG_MIN), std::to_string(LONG_MIN));
}

TEST(TextReplace, ReplaceAll)
{
	struct Row {
		String text, sought, replacement, expected;
	};
	const Row rows[] = {
		{"a+b+c", "+", " + ", "a + b + c"},
		{"abc", "x", "y", "abc"},
		{"abc+", "+", "-", "abc-"}, // at the end: nothing after the replacement
		{"", "a", "b", ""},
		{"abab", "ab", "", ""},
		{"aaa", "aa", "b", "ba"},    // no overlap
		{"aXa", "a", "aa", "aaXaa"}, // inserted text is not searched again
		{"abc", "", "x", "abc"},     // an empty sought is not searched for
		{"pine", "pi", "\xCF\x80", "\xCF\x80ne"},
		{String("a\0b\0", 4), String("\0", 1), "-", "a-b-"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text + " / " + r.sought);
		EXPECT_EQ(ReplaceAll(r.text, r.sought, r.replacement), r.expected);
	}
}

TEST(TextReplace, ReplaceChar)
{
	EXPECT_EQ(ReplaceChar("a\\b\\c", '\\', '/'), "a/b/c");
	EXPECT_EQ(ReplaceChar("abc", '\\', '/'), "abc");
	EXPECT_EQ(ReplaceChar(String("a\0b", 3), '\0', '_'), "a_b");
	EXPECT_EQ(ReplaceChar("\xC3\xA9", '\xA9', 'x'), "\xC3x"); // bytes, not characters
}

TEST(TextReplace, MatchesAt)
{
	struct Row {
		String text;
		int position;
		String sought;
		int length;
		int sign;
	};
	const Row rows[] = {
		{"abc", 1, "bcd", 2, 0}, // only the first `length` bytes of sought count
		{"abc", 0, "abc", 3, 0},
		{"abc", 3, "x", 0, 0},    // length 0 always matches
		{"abc", 0, "abd", 3, -1}, // 'c' - 'd'
		{"abd", 0, "abc", 3, 1},
		{"abc", 2, "cd", 2, -1}, // would run past the end of text
		{"abc", 4, "", 0, -1},   // position outside the text
		{"abc", -1, "a", 1, -1},
		{"abc", 0, "ab", 3, 1},  // sought shorter than length
		{"\xC3", 0, "a", 1, -1}, // bytes compare as signed values
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text + " @" + std::to_string(r.position) + " " + r.sought);
		int d = MatchesAt(r.text, r.position, r.sought, r.length);
		EXPECT_EQ((d > 0) - (d < 0), r.sign);
	}
	EXPECT_EQ(MatchesAt("abc", 0, "abd", 3), 'c' - 'd');
}

TEST(TextReplace, FindBackwards)
{
	struct Row {
		String text, sought;
		int from, expected;
	};
	const Row rows[] = {
		{"abcabc", "bc", 5, 4}, // tried at 5 without reading past the end
		{"abcabc", "bc", 3, 1},
		{"abcabc", "bc", 4, 4}, // a match may start at `from`
		{"abc", "x", 3, -1},
		{"abc", "abc", 0, 0},
		{"abc", "", 2, 2},
		{"", "", 0, 0},
		{"", "a", 0, -1},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text + " / " + r.sought + " from " + std::to_string(r.from));
		EXPECT_EQ(FindBackwards(r.text, r.sought, r.from), r.expected);
	}
}

TEST(TextReplace, FindBackwardsFromOutsideTheText)
{
#ifdef NDEBUG
	EXPECT_EQ(FindBackwards("abc", "a", -1), -1);
	EXPECT_EQ(FindBackwards("abc", "c", 4), -1);
	EXPECT_EQ(FindBackwards("abc", "", 100), -1);
#else
	EXPECT_DEATH(FindBackwards("abc", "a", -1), "Assertion failed: from >= 0 && from <= s\\.GetLength\\(\\)");
	EXPECT_DEATH(FindBackwards("abc", "c", 4), "Assertion failed: from >= 0 && from <= s\\.GetLength\\(\\)");
#endif
}
