#pragma once
// A small tokenizer over a text held in memory: seek a text, skip past it, read
// tokens (a double-quoted token with backslash escapes, a word ended by white
// space, or a field ended by one of given separators) and count occurrences.
#include <framework/core/String.h>

namespace talvex {

class TextScanner {
public:
	explicit TextScanner(fw::String text);

	// True when t occurs at or after the position, which then moves to it. At or past
	// the end of the text the position moves back to the last character (0 for an
	// empty text) and the result is false; when t is not found it stays.
	bool SeekText(fw::String t);
	// As SeekText; on success the position ends just past the occurrence.
	bool SkipPast(fw::String t);

	// The next token; leading white space (line breaks included) is skipped first.
	// A token starting with '"' runs to the next unescaped '"' (a backslash takes the
	// next character literally). Otherwise, with no separators, a word runs up to white
	// space; with separators, a field runs up to one of them (its blanks are kept).
	// A word or field stops before a '"', which the next call then reads. After a
	// token that ran to the end of the text, every further call gives "".
	fw::String ReadToken(fw::String separators);
	// The next token read as a decimal integer; 0 when it holds none.
	fw::int64 ReadInt64(fw::String separators);

	// Occurrences of t in the whole text, overlapping ones included; 0 for an empty t.
	int CountOccurrences(fw::String t);

	// White space: the codes 9 to 13 and 32.
	static bool IsTokenBreak(int c);

	// Index of the next character to examine; length + 1 after a token that ended
	// at the end of the text.
	int Position() const { return position; }
	// The character that ended the most recent token (negative for bytes above
	// 0x7F, 0 for the end of the text).
	int LastBreak() const { return lastBreak; }

private:
	// The byte at i as a signed 8-bit value; 0 at and past the end.
	int CharAt(int i) const;

	fw::String text;
	int position = 0;
	int lastBreak = 0;
};

} // namespace talvex
