/*
 * Compares bytes exactly. TextMatchesAt refuses negative or overrunning positions, so TextEndsWith
 * fails when the part is longer than the text.
 */
#include <Talvex/topics/TextMatch.h>

namespace talvex {

bool TextMatchesAt(const fw::String& text, const fw::String& part, int position)
{
	if(position < 0 || size_t(position) + part.size() > text.size())
		return false;
	return text.compare(size_t(position), part.size(), part) == 0;
}

bool TextStartsWith(const fw::String& text, const fw::String& part)
{
	return TextMatchesAt(text, part, 0);
}

bool TextEndsWith(const fw::String& text, const fw::String& part)
{
	return TextMatchesAt(text, part, int(text.size()) - int(part.size()));
}

} // namespace talvex
