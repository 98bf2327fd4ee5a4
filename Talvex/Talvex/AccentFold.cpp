/*
 * Turns text into a plain-letter form one UTF-16 unit at a time. FoldAccents converts the UTF-8
 * input to UTF-16 and passes each unit to FoldAccent, which looks it up first in the one-letter
 * table and then in the multi-letter table, and joins the UTF-8 results. IsPunctMark, applied to
 * the preceding character, tells FoldAccents whether a unit starts a word, which decides title
 * casing of multi-letter results.
 */
#include <Talvex/Talvex/AccentFold.h>

#include <framework/core/Utf.h>

using namespace fw;

namespace talvex {

namespace {

// One table row: a UTF-16 code unit and the UTF-8 text that replaces it.
struct Fold {
	char16_t c;
	const char* plain;
};

// One accented letter to one plain letter.
// clang-format off
const Fold kSingle[] = {
	{u'\u00C2', "A"}, {u'\u00C3', "A"}, {u'\u00C0', "A"}, {u'\u00C1', "A"},
	{u'\u00C7', "C"},
	{u'\u00C8', "E"}, {u'\u00C9', "E"}, {u'\u00CA', "E"}, {u'\u00CB', "E"}, {u'\u1EBC', "E"},
	{u'\u00CC', "I"}, {u'\u00CD', "I"}, {u'\u00CE', "I"}, {u'\u00CF', "I"},
	{u'\u00D1', "N"},
	{u'\u00D2', "O"}, {u'\u00D3', "O"}, {u'\u00D4', "O"}, {u'\u00D5', "O"},
	{u'\u00D9', "U"}, {u'\u00DA', "U"}, {u'\u00DB', "U"},
	{u'\u00DD', "Y"},
	{u'\u00E0', "a"}, {u'\u00E1', "a"}, {u'\u00E2', "a"}, {u'\u00E3', "a"},
	{u'\u00E7', "c"},
	{u'\u00E8', "e"}, {u'\u00E9', "e"}, {u'\u00EA', "e"}, {u'\u00EB', "e"}, {u'\u1EBD', "e"},
	{u'\u00EC', "i"}, {u'\u00ED', "i"}, {u'\u00EE', "i"}, {u'\u00EF', "i"},
	{u'\u00F1', "n"},
	{u'\u00F2', "o"}, {u'\u00F3', "o"}, {u'\u00F4', "o"}, {u'\u00F5', "o"},
	{u'\u00F9', "u"}, {u'\u00FA', "u"}, {u'\u00FB', "u"},
	{u'\u00FD', "y"}, {u'\u00FF', "y"},
};

// One letter to two or three.
const Fold kMulti[] = {
	{u'\u00C5', "AA"}, {u'\u00E5', "aa"}, {u'\u00C6', "AE"}, {u'\u00E6', "ae"},
	{u'\u00D8', "OE"}, {u'\u00F8', "oe"}, {u'\u00DE', "TH"}, {u'\u00FE', "th"},
	{u'\u00D0', "ETH"}, {u'\u00F0', "eth"}, {u'\u00C4', "AE"}, {u'\u00E4', "ae"},
	{u'\u00D6', "OE"}, {u'\u00F6', "oe"}, {u'\u00DC', "UE"}, {u'\u00FC', "ue"},
	{u'\u00DF', "SS"},
};

// Typographic marks and currency signs beyond ASCII.
const char16_t kMarks[] = {
	u'\u2012', u'\u2013', u'\u2014', u'\u2015', u'\u2026', u'\u2010', u'\u2018', u'\u2019',
	u'\u201C', u'\u201D', u'\u00AB', u'\u00BB', u'\u00A1', u'\u00BF', u'\u2022', u'\u2020',
	u'\u2021', u'\u3003', u'\u2032', u'\u00B6', u'\u00A7', u'\u2116', u'\u00BA', u'\u00AA',
	u'\u2030', u'\u2031', u'\u00A9', u'\u00AE', u'\u2120', u'\u2117', u'\u2122', u'\u00A6',
	u'\u00A4', u'\u0E3F', u'\u00A2', u'\u20AC', u'\u0192', u'\u00A3', u'\u20A6', u'\u00A5',
	u'\u20A9', u'\u20AA',
};
// clang-format on

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

String FoldAccent(wchar c)
{
	if(IsAlNum(c) || IsSpace(c))
		return String(1, char(c));
	for(const Fold& f : kSingle)
		if(f.c == c)
			return f.plain;
	for(const Fold& f : kMulti)
		if(f.c == c)
			return f.plain;
	// Neither table lists it, so the character comes back unchanged, encoded as UTF-8.
	return ToUtf8(WString(1, c));
}

bool IsPunctMark(wchar c)
{
	// ASCII: the blank and the ranges 0x21-0x2F (without '+'), 0x3A-0x40, 0x5B-0x5F and 0x7B-0x7E;
	// '`' (0x60) lies in none of them.
	if(c < 0x80)
		return c == ' ' || (c >= 0x21 && c <= 0x2F && c != '+') || (c >= 0x3A && c <= 0x40) ||
		       (c >= 0x5B && c <= 0x5F) || (c >= 0x7B && c <= 0x7E);
	for(char16_t m : kMarks)
		if(m == c)
			return true;
	return false;
}

String FoldAccents(String text)
{
	WString w = ToUtf16(text);
	String result;
	for(size_t i = 0; i < w.size(); i++) {
		// a character beyond U+FFFF has no folding: keep its surrogate pair whole
		if(IsHighSurrogate(w[i]) && i + 1 < w.size() && IsLowSurrogate(w[i + 1])) {
			// Converted as one pair, since either half alone would not give valid UTF-8; the i++
			// below skips the low half.
			result += ToUtf8(w.substr(i, 2));
			i++;
			continue;
		}
		String s = FoldAccent(w[i]);
		bool startsWord = i == 0 || IsSpace(w[i - 1]) || IsPunctMark(w[i - 1]);
		// Example "Ærø": at i = 0 "Æ" gives "AE" and the next unit 'r' is lower case, so it
		// becomes "Ae"; "ø" later gives "oe", for "Aeroe". Before an upper-case letter ("ÆR") the
		// result stays "AE".
		if(startsWord && s.size() > 1 && IsUpper(s[0]) &&
		   i + 1 < w.size() && IsLower(w[i + 1]))
			s = s[0] + ToLower(s.substr(1));
		result += s;
	}
	return result;
}

} // namespace talvex
