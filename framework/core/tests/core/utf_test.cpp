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
