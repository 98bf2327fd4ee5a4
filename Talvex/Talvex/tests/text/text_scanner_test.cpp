/*
 * Tests TextScanner, which reads a String from a current position. ReadToken skips leading white
 * space, reads up to a separator (or up to white space when none are given), handles quoted tokens
 * with backslash escapes, records in LastBreak the byte that ended the token and moves Position
 * past it, so Position can be one beyond the length. SkipPast, SeekText, ReadInt64 and
 * CountOccurrences search or parse relative to that same position. Each script runs consecutive
 * reads on one scanner, so every step's expected state depends on the steps before it.
 */
#include <Talvex/Talvex/TextScanner.h>

#include <gtest/gtest.h>

using namespace fw;
using talvex::TextScanner;

namespace {

// The expected return value of one ReadToken call, with LastBreak and Position after it.
struct Step {
	String token;
	int lastBreak;
	int position;
};

struct Script {
	const char* name;
	String text;
	String separators;
	std::vector<Step> steps; // consecutive ReadToken calls with the same separators
};

} // namespace

TEST(TextScanner, ReadTokenSequences)
{
	// For "words": two blanks are skipped, then "abc" ends at the blank at index 5, so LastBreak
	// is ' ' and Position is 6; "def" runs to the end, giving break 0 and Position 10, one past
	// the 9 bytes, and later calls stay there. When a quote cuts a token, LastBreak holds the
	// token's last byte and Position stops on the quote. The separator 0xC3 read as a signed char
	// gives 195 - 256 = -61.
	const Script scripts[] = {
		{"words", "  abc def", "", {{"abc", ' ', 6}, {"def", 0, 10}, {"", 0, 10}, {"", 0, 10}}},
		{"empty fields", "a;;b c;", ";", {{"a", ';', 2}, {"", ';', 3}, {"b c", ';', 7}, {"", ';', 7}}},
		{"line breaks before a field", "x; \n y;", ";", {{"x", ';', 2}, {"y", ';', 7}}},
		{"blank at the end of a field kept", "k= v ;", ";", {{"k= v ", ';', 6}}},
		{"field to the end", "tail", ";", {{"tail", 0, 5}, {"", 0, 5}}},
		{"escaped quote", "\"x\\\"y\" z", "", {{"x\"y", '"', 6}, {"z", 0, 9}}},
		{"backslash n is the letter n", "\"a\\nb\"", "", {{"anb", '"', 6}}},
		{"escaped backslash", "\"a\\\\\";b", ";", {{"a\\", '"', 5}, {"", ';', 6}, {"b", 0, 8}}},
		{"unterminated quote", "\"ab", "", {{"ab", '"', 4}, {"", '"', 4}}},
		{"backslash at the end", "\"ab\\", "", {{"", 0, 0}, {"", 0, 0}}},
		{"word cut by a quote", "ab\"cd\"", "", {{"ab", 'b', 2}, {"cd", '"', 6}}},
		{"field cut by a quote", "ab\"c;d\";e", ";", {{"ab", 'b', 2}, {"c;d", '"', 7}, {"", ';', 8}, {"e", 0, 10}}},
		{"white space only", " \r\n\t ", ";", {{"", 0, 5}, {"", 0, 5}}},
		{"empty text", "", "", {{"", 0, 0}}},
		{"embedded NUL ends a token", String("ab\0cd", 5), "", {{"ab", 0, 3}, {"cd", 0, 6}}},
		{"high bytes are negative breaks", "a\xC3\xA9"
	                                       "b;",
	     "\xC3",
	     {{"a", -61, 2}, {"\xA9"
	                      "b;",
	                      0, 6}}},
	};
	for(const Script& s : scripts) {
		SCOPED_TRACE(s.name);
		// A fresh scanner for each script, because the steps depend on the position left by the
		// step before.
		TextScanner scanner(s.text);
		for(size_t k = 0; k < s.steps.size(); k++) {
			SCOPED_TRACE(k);
			EXPECT_EQ(scanner.ReadToken(s.separators), s.steps[k].token);
			EXPECT_EQ(scanner.LastBreak(), s.steps[k].lastBreak);
			EXPECT_EQ(scanner.Position(), s.steps[k].position);
		}
	}
}

TEST(TextScanner, SkipPastAKeyThenReadItsValue)
{
	// "Model=X\r\n" takes 9 bytes and "Manufacturer=" takes 13, so SkipPast leaves Position at 22.
	// The value's leading blank is skipped, its trailing one is kept, and a second search fails
	// because it starts from the current position.
	TextScanner scanner("Model=X\r\nManufacturer= Maker X \r\nNext=1");
	ASSERT_TRUE(scanner.SkipPast("Manufacturer="));
	EXPECT_EQ(scanner.Position(), 22);
	EXPECT_EQ(scanner.ReadToken("\r\n"), "Maker X ");
	EXPECT_EQ(scanner.LastBreak(), '\r');
	EXPECT_FALSE(scanner.SkipPast("Manufacturer="));
	EXPECT_TRUE(scanner.SkipPast("Next="));
	EXPECT_EQ(scanner.ReadInt64(""), 1);
}

TEST(TextScanner, SeekText)
{
	TextScanner scanner("abcabc");
	EXPECT_TRUE(scanner.SeekText("c"));
	EXPECT_EQ(scanner.Position(), 2);
	EXPECT_TRUE(scanner.SeekText("c")); // found where it stands
	EXPECT_EQ(scanner.Position(), 2);
	EXPECT_TRUE(scanner.SeekText(""));
	EXPECT_EQ(scanner.Position(), 2);
	EXPECT_FALSE(scanner.SeekText("x")); // not found: the position stays
	EXPECT_EQ(scanner.Position(), 2);
	EXPECT_TRUE(scanner.SkipPast("bc"));
	EXPECT_EQ(scanner.Position(), 6);
	// From Position 6, one past the end, the failed search still moves the position back to 5, the
	// last character, where the next search finds "c".
	EXPECT_FALSE(scanner.SeekText("c")); // at the end: back to the last character
	EXPECT_EQ(scanner.Position(), 5);
	EXPECT_TRUE(scanner.SeekText("c"));
	EXPECT_EQ(scanner.Position(), 5);

	TextScanner empty("");
	EXPECT_FALSE(empty.SeekText(""));
	EXPECT_FALSE(empty.SkipPast("a"));
	EXPECT_EQ(empty.Position(), 0);

	TextScanner past("ab");
	past.ReadToken("");
	// Reading the whole of "ab" leaves Position at 3, and the failed SkipPast then moves it to 1.
	ASSERT_EQ(past.Position(), 3);
	EXPECT_FALSE(past.SkipPast("b"));
	EXPECT_EQ(past.Position(), 1);
}

TEST(TextScanner, SkipPastCountsTheTextUpToItsFirstNul)
{
	TextScanner scanner(String("xa\0b", 4));
	// Only "a", the bytes before the sought string's NUL, is matched; it is found at index 1, so
	// Position becomes 2.
	EXPECT_TRUE(scanner.SkipPast(String("a\0b", 3)));
	EXPECT_EQ(scanner.Position(), 2);
}

TEST(TextScanner, ReadInt64)
{
	// In order: a plain negative number, a field that is not a number (0), blanks around a sign,
	// leading digits before letters, the largest int64, and an empty field.
	TextScanner scanner("-42;x; +7 ;12abc;9223372036854775807;;");
	EXPECT_EQ(scanner.ReadInt64(";"), -42);
	EXPECT_EQ(scanner.ReadInt64(";"), 0);
	EXPECT_EQ(scanner.ReadInt64(";"), 7);
	EXPECT_EQ(scanner.ReadInt64(";"), 12);
	EXPECT_EQ(scanner.ReadInt64(";"), INT64_MAX);
	EXPECT_EQ(scanner.ReadInt64(";"), 0);
	EXPECT_EQ(scanner.ReadInt64(";"), 0); // past the end
}

TEST(TextScanner, CountOccurrences)
{
	struct Row {
		String text, t;
		int count;
	};
	// The position is not moved, and an empty sought string counts 0 rather than one at every
	// place.
	const Row rows[] = {
		{"aaaa", "aa", 3}, // overlapping ones count
		{"a\nb\n", "\n", 2},
		{"abc", "abcd", 0},
		{"", "a", 0},
		{"abc", "", 0},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text + "/" + r.t);
		TextScanner scanner(r.text);
		EXPECT_EQ(scanner.CountOccurrences(r.t), r.count);
		EXPECT_EQ(scanner.Position(), 0);
	}
	TextScanner scanner("a;a;a");
	scanner.ReadToken(";");
	EXPECT_EQ(scanner.CountOccurrences("a"), 3); // the whole text, whatever the position
}

TEST(TextScanner, TokenBreaks)
{
	// Every signed char value is checked: only tab through carriage return (9 to 13) and the blank
	// are breaks.
	for(int c = -128; c < 128; c++) {
		SCOPED_TRACE(c);
		EXPECT_EQ(TextScanner::IsTokenBreak(c), (c >= 9 && c <= 13) || c == 32);
	}
}
