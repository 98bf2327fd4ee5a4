/*
 * Holds a copy of the text and a cursor. Every read goes through CharAt, whose 0 at the end (or at
 * an embedded NUL byte) stops each loop, and each ReadToken leaves the cursor just past the byte
 * that ended the token.
 */
#include <Talvex/Talvex/TextScanner.h>

#include <framework/core/Text.h>

#include <cstdlib>
#include <cstring>

using namespace fw;

namespace talvex {

TextScanner::TextScanner(String text) : text(std::move(text)) {}

int TextScanner::CharAt(int i) const
{
	if(i < 0 || i >= int(text.size()))
		return 0;
	return static_cast<signed char>(text[i]);
}

bool TextScanner::IsTokenBreak(int c)
{
	return IsSpace(c) || c == '\r' || c == '\n';
}

bool TextScanner::SeekText(String t)
{
	int length = int(text.size());
	if(position >= length) {
		position = length > 0 ? length - 1 : 0;
		return false;
	}
	size_t at = text.find(t, position);
	if(at == String::npos)
		return false;
	position = int(at);
	return true;
}

bool TextScanner::SkipPast(String t)
{
	if(!SeekText(t))
		return false;
	position += int(std::strlen(t.c_str()));
	return true;
}

String TextScanner::ReadToken(String separators)
{
	// A token that ran to the end leaves position at length + 1: "ab" read with ";" stops at index
	// 2, so position becomes 3 and the next call returns here with "".
	if(position > int(text.size()))
		return String();
	int i = position;
	while(IsTokenBreak(CharAt(i)))
		i++;
	if(CharAt(i) == 0) {
		position = i;
		return String();
	}
	String token;
	if(CharAt(i) == '"') {
		i++;
		for(;;) {
			int c = CharAt(i);
			if(c == '"' || c == 0)
				break;
			if(c == '\\') {
				i++;
				if(CharAt(i) == 0)
					return String(); // a backslash at the very end: nothing is read
			}
			token += char(CharAt(i));
			i++;
		}
		lastBreak = '"';
	}
	else {
		bool word = separators.empty();
		for(;;) {
			int c = CharAt(i);
			if(c == 0 || (word && IsTokenBreak(c)))
				break;
			if(c == '"') {
				i--; // the quote starts the next token
				break;
			}
			if(!word && separators.find(char(c)) != String::npos)
				break;
			token += char(c);
			i++;
		}
		lastBreak = CharAt(i);
	}
	// For a quoted token i is at the closing quote, so the quote is consumed; for a separated
	// field, the separator is.
	position = i + 1;
	return token;
}

int64 TextScanner::ReadInt64(String separators)
{
	String token = ReadToken(std::move(separators));
	return std::strtoll(token.c_str(), nullptr, 10);
}

int TextScanner::CountOccurrences(String t)
{
	if(t.empty())
		return 0;
	int count = 0;
	// Searching again from at + 1 counts overlaps: "aa" occurs twice in "aaa".
	for(size_t at = text.find(t); at != String::npos; at = text.find(t, at + 1))
		count++;
	return count;
}

} // namespace talvex
