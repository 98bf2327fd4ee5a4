#include <framework/core/Utf.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(Utf, RoundTripsWellFormedText)
{
	struct Row {
		String utf8;
		WString utf16;
	};
	const Row rows[] = {
		{"", u""},
		{"plain ASCII", u"plain ASCII"},
		{"K\xC3\xB6ln \xE2\x82\xAC", u"K\u00F6ln \u20AC"},
		{"\xF0\x9F\x98\x80 smile", u"\U0001F600 smile"}, // surrogate pair
		{"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.utf8);
		EXPECT_EQ(ToUtf16(r.utf8), r.utf16);
		EXPECT_EQ(ToUtf8(r.utf16), r.utf8);
	}
}

TEST(Utf, MalformedInputBecomesReplacementCharacter)
{
	struct Row {
		String utf8;
		WString utf16;
	};
	const Row rows[] = {
		{"a\xFF"
	     "b",
	     u"a\uFFFDb"},       // byte that never starts a character
		{"\xC3", u"\uFFFD"}, // cut short at the end
		{"\xE2\x82"
	     "x",
	     u"\uFFFD\uFFFDx"},                      // cut short before ASCII
		{"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong form of '/'
		{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.utf8);
		EXPECT_EQ(ToUtf16(r.utf8), r.utf16);
	}
	EXPECT_EQ(ToUtf8(WString(1, char16_t(0xD800))), "\xEF\xBF\xBD"); // lone surrogate
}

TEST(Utf, OneCharacterCodecAcceptsOnlyWellFormedCharacters)
{
	struct Row {
		const char* bytes;
		size_t left;
		int length; // 0: not a character
		char32_t code;
	};
	const Row rows[] = {
		{"A", 1, 1, U'A'},
		{"\xC3\x84", 2, 2, U'\u00C4'},
		{"\xE2\x82\xAC", 3, 3, U'\u20AC'},
		{"\xF0\x9F\x98\x80", 4, 4, U'\U0001F600'},
		{"\xC3\x84", 1, 0, 0},         // cut by the end of the text
		{"\xC0\x80", 2, 0, 0},         // overlong NUL
		{"\xE0\x80\xAF", 3, 0, 0},     // overlong "/"
		{"\xED\xA0\x80", 3, 0, 0},     // a surrogate
		{"\xF4\x90\x80\x80", 4, 0, 0}, // above U+10FFFF
		{"\x80", 1, 0, 0},             // a continuation byte alone
		{"\xC3(", 2, 0, 0},            // a lead byte without its continuation
		{"", 0, 0, 0},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.bytes);
		char32_t c = 0;
		EXPECT_EQ(Utf8CharAt(r.bytes, r.left, c), r.length);
		if(r.length) {
			EXPECT_EQ(c, r.code);
		}
	}
	String out;
	for(char32_t c : {U'\u00C4', char32_t(0xD800), char32_t(0x110000)})
		AppendUtf8(out, c);
	EXPECT_EQ(out, "\xC3\x84\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Decoding character by character and repairing a text read malformed bytes alike:
// one U+FFFD per byte that starts no well-formed character, nothing after it swallowed.
TEST(Utf, DecodingStepsOverMalformedBytesOneAtATime)
{
	struct Row {
		String utf8;
		std::u32string chars;
	};
	const Row rows[] = {
		{"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
		{"\xE0"
	     "ab",
	     U"\uFFFDab"},                                     // a lead byte before ASCII letters
		{"\xC3", U"\uFFFD"},                               // cut by the end of the text
		{"\xF0\x9F\x98x", U"\uFFFD\uFFFD\uFFFDx"},         // four-byte form cut short
		{"\xC0\xAF", U"\uFFFD\uFFFD"},                     // overlong "/"
		{"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
		{"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.utf8);
		std::u32string decoded;
		for(size_t i = 0; i < r.utf8.size();)
			decoded += DecodeUtf8(r.utf8, i);
		EXPECT_EQ(decoded, r.chars);
		String repaired, encoded;
		AppendValidUtf8(repaired, r.utf8.data(), r.utf8.size());
		for(char32_t c : r.chars)
			AppendUtf8(encoded, c);
		EXPECT_EQ(repaired, encoded);
	}
}
