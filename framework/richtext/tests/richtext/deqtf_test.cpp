#include <framework/richtext/DeQtf.h>
#include <framework/richtext/ParseQtf.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(DeQtf, EscapesEveryCharacterThatMayBeACommand)
{
	struct Row {
		const char* in;
		const char* out;
	};
	const Row rows[] = {
		{"", ""},
		{"abcXYZ019", "abcXYZ019"},
		{"a b", "a b"},                     // space is text
		{"/home/u/x.y", "`/home`/u`/x`.y"}, // even the characters that are always safe
		{"[*a&b]", "`[`*a`&b`]"},
		{"`", "``"},
		{"\x7f", "`\x7f"},              // 127 is in the escaped range
		{"caf\xc3\xa9", "caf\xc3\xa9"}, // bytes above 127 are never commands
		{"\t\n", "\t\n"},               // control bytes are left alone
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.in);
		EXPECT_EQ(DeQtf(row.in), row.out);
		EXPECT_EQ(DeQtf(String(row.in)), row.out);
	}
	EXPECT_EQ(DeQtf(static_cast<const char*>(nullptr)), "");
}

// What DeQtf escapes, the reader gives back exactly as it was: every printable ASCII
// character.
TEST(DeQtf, EscapedTextIsShownLiterally)
{
	String all;
	for(int c = 32; c < 127; c++)
		all += static_cast<char>(c);
	const String texts[] = {all, "/tmp/a&b/[x]", "`[* not bold]`", "<b>&amp;</b>", "caf\xc3\xa9 [1]"};
	for(const String& text : texts) {
		SCOPED_TRACE(text);
		EXPECT_EQ(ParseQTF(DeQtf(text)).GetPlainText(), text + "\n");
	}
}
