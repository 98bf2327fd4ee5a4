/*
 * Tests the accent folding of single characters and of whole strings, and the test for punctuation
 * marks that decides where a word starts. FoldAccent turns one character into a String; it folds
 * to ASCII letters where its table has an entry, and otherwise returns the character's own UTF-8
 * bytes. FoldAccents applies that fold across a UTF-8 string and adjusts the case of multi-letter
 * folds according to the word they start. The rows compare against byte strings, so each UTF-8
 * expectation is written out as bytes.
 */
#include <Talvex/Talvex/AccentFold.h>

#include <gtest/gtest.h>

using namespace fw;
using namespace talvex;

// A capital with a multi-letter fold comes back fully upper-case ("TH", "AA"); the case-adjusting
// happens only in FoldAccents.
TEST(AccentFold, FoldAccent)
{
	struct Row {
		wchar c;
		String folded;
	};
	const Row rows[] = {
		{u'\u00E9', "e"}, {u'\u00D1', "N"}, {u'\u00F1', "n"}, {u'\u00FF', "y"}, {u'\u1EBC', "E"}, {u'\u1EBD', "e"}, {u'\u00C7', "C"}, {u'\u00DD', "Y"}, {u'\u00DE', "TH"}, {u'\u00FE', "th"}, {u'\u00D0', "ETH"}, {u'\u00F0', "eth"}, {u'\u00C5', "AA"}, {u'\u00E6', "ae"}, {u'\u00D8', "OE"}, {u'\u00FC', "ue"}, {u'\u00DF', "SS"}, {u'7', "7"}, {u'q', "q"}, {u' ', " "}, {u'\t', "\t"}, {u'-', "-"}, {u'\u0178', "\xC5\xB8"}, // Ÿ is not folded
		{u'\u0152', "\xC5\x92"},                                                                                                                                                                                                                                                                                                                                                                                                 // nor Œ
		{u'\u20AC', "\xE2\x82\xAC"},                                                                                                                                                                                                                                                                                                                                                                                             // € in UTF-8
		{u'\u00D7', "\xC3\x97"},                                                                                                                                                                                                                                                                                                                                                                                                 // × is no letter
	};
	for(const Row& r : rows) {
		// The character is traced as its numeric code so that the failing row can be identified.
		SCOPED_TRACE(int(r.c));
		EXPECT_EQ(FoldAccent(r.c), r.folded);
	}
}

TEST(AccentFold, IsPunctMark)
{
	// Both lists mix ASCII with characters beyond it; '+' and '`' are ASCII punctuation, yet they
	// are not counted as marks.
	const wchar marks[] = {u' ', u'!', u'/', u':', u'@', u'[', u'_', u'{', u'~', u'\u2026',
	                       u'\u20AC', u'\u00AB', u'\u3003', u'\u20AA', u'\u0192'};
	const wchar others[] = {u'+', u'`', u'a', u'Z', u'0', u'\t', u'\n', 0, u'\u00E9',
	                        u'\u00B0', u'\u2011', u'\u00D7'};
	for(wchar c : marks) {
		SCOPED_TRACE(int(c));
		EXPECT_TRUE(IsPunctMark(c));
	}
	for(wchar c : others) {
		SCOPED_TRACE(int(c));
		EXPECT_FALSE(IsPunctMark(c));
	}
	// 32 printable ASCII punctuation characters plus the blank make 33; without '+' and '`' that
	// leaves the 31 checked here.
	int ascii = 0;
	for(wchar c = 0; c < 0x80; c++)
		ascii += IsPunctMark(c);
	EXPECT_EQ(ascii, 31);
}

// A capital whose fold has several letters stays fully capital unless it starts a word and a
// lower-case letter follows, in which case only the first letter of the fold stays capital; a word
// starts at the beginning of the text or after a punctuation mark.
TEST(AccentFold, FoldAccentsKeepsCapitalisedWordsCapitalised)
{
	struct Row {
		String text, folded;
	};
	const Row rows[] = {
		{"\xC3\x86r\xC3\xB8", "Aeroe"},     // Ærø
		{"\xC3\x86R\xC3\x98", "AEROE"},     // ÆRØ
		{"\xC3\xA6r\xC3\xB8", "aeroe"},     // ærø
		{"x \xC3\x86r\xC3\xB8", "x Aeroe"}, // the second word is title-cased too
		{"(\xC3\x86r\xC3\xB8)", "(Aeroe)"}, // a parenthesis starts a word
		{"\xE2\x80\x9C\xC3\x98l", "\xE2\x80\x9C"
	                              "Oel"}, // so does a typographic quote
		{"\xC3\x86", "AE"},               // no lower-case letter follows
		{"\xC3\x98l", "Oel"},
		{"Stra\xC3\x9F"
	     "e",
	     "StraSSe"}, // inside a word: as the table gives it
		{"\xC3\x9F"
	     "a",
	     "Ssa"},
		{"a+\xC3\x86r", "a+AEr"}, // '+' is not a mark: no new word
		{"\xC3\x90"
	     "\xC3\xA9",
	     "Ethe"}, // Ðé: three letters title-cased
		{"Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
	     "e",
	     "Cafe creme brulee"},
		{"", ""},
		{"plain ASCII, 123!", "plain ASCII, 123!"},
		{"\xF0\x9F\x98\x80 x", "\xF0\x9F\x98\x80 x"}, // a character beyond U+FFFF is kept whole
		{"\xC5\xB8"
	     "a",
	     "\xC5\xB8"
	     "a"}, // Ÿ passes through unchanged
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		// Text without foldable characters, such as the empty or plain ASCII rows, must come back
		// byte for byte.
		EXPECT_EQ(FoldAccents(r.text), r.folded);
	}
}
