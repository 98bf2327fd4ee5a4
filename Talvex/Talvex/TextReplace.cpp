/*
 * Byte-wise text helpers: ReplaceAll scans left to right with find and copies the gaps between
 * matches, and FindBackwards tries MatchesAt at each position from `from` down to 0.
 */
#include <Talvex/Talvex/TextReplace.h>

#include <framework/core/Assert.h>
#include <framework/core/Format.h>

#include <algorithm>

using namespace fw;

namespace talvex {

String FormatLong(long value)
{
	return Sprintf("%ld", value);
}

String ReplaceAll(String text, String sought, String replacement)
{
	if(sought.empty())
		return text;
	String result;
	size_t n = text.size();
	size_t i = 0;
	// Example: text "aXbX", sought "X", replacement "--": matches at 1 and 3 give "a--b--", and i
	// ends at 4, equal to n, so nothing is left to copy.
	do {
		size_t j = text.find(sought, i);
		if(j == String::npos)
			break;
		result.append(text, i, j - i);
		result += replacement;
		i = j + sought.size();
	} while(i < n);
	if(i < n)
		result.append(text, i, String::npos);
	return result;
}

String ReplaceChar(String text, char sought, char replacement)
{
	for(char& c : text)
		if(c == sought)
			c = replacement;
	return text;
}

int MatchesAt(const String& text, int position, const String& sought, int length)
{
	if(position < 0 || position > int(text.size()))
		return -1;
	if(length <= 0)
		return 0;
	// Only the bytes present in all three (length, text left after position, sought) are compared,
	// so neither string is read past its end.
	int inText = int(text.size()) - position;
	int common = std::min({length, inText, int(sought.size())});
	for(int k = 0; k < common; k++) {
		int d = static_cast<signed char>(text[position + k]) - static_cast<signed char>(sought[k]);
		if(d != 0)
			return d;
	}
	if(inText < length)
		return -1; // the text ends first
	if(int(sought.size()) < length)
		return 1;
	return 0;
}

int FindBackwards(const String& text, const String& sought, int from)
{
	ASSERT_TEXT(from >= 0 && from <= int(text.size()), "from >= 0 && from <= s.GetLength()");
	if(from < 0 || from > int(text.size()))
		return -1;
	int k = int(sought.size());
	for(int p = from; p >= 0; p--)
		if(MatchesAt(text, p, sought, k) == 0)
			return p;
	return -1;
}

} // namespace talvex
