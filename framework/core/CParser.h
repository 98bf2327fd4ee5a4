#pragma once
// A C-like token reader over a text. Between tokens it skips every byte from 1 to
// 32 and the comments "//" (to the end of the line) and "/*" ... "*/", counting lines.
// Errors are thrown as CParser::Error with the text "(line,column): message".
#include <framework/core/Exc.h>
#include <framework/core/String.h>

namespace fw {

class CParser {
public:
	struct Error : Exc {
		using Exc::Exc;
	};

	// Starts at line 1 with the leading white space skipped.
	explicit CParser(String text);

	// When c comes next: consumes it and the white space after it, returns true.
	bool Char(char c);
	// When the identifier `id` comes next as a whole identifier (not followed by an
	// ASCII letter, digit or '_'): consumes it and the white space after it.
	bool Id(const char* id);
	// The next character can start an identifier: an ASCII letter or '_'.
	bool IsId() const;
	// Reads an identifier (ASCII letters, digits and '_') and the white space after it;
	// throws "missing identifier" when none comes next.
	String ReadId();
	// Consumes c and the white space after it; throws "missing 'c'" otherwise.
	void PassChar(char c);
	// Reads a number: an optional sign, white space, digits, optionally '.' and digits,
	// optionally 'e' or 'E' with an optional sign and digits; then the white space
	// after it. Throws "missing number" when no digit comes where it must start.
	double ReadDouble();

	bool IsEof() const { return pos >= text.size(); }
	int GetLine() const { return line; }
	// Column of the current position, from 1; a tab advances to the next 4k + 1.
	int GetColumn() const;

	// Throws Error with the current position and `message`.
	[[noreturn]] void ThrowError(const String& message) const;

private:
	int Peek(size_t offset = 0) const;
	void Spaces();

	String text;
	size_t pos = 0;
	size_t lineStart = 0;
	int line = 1;
};

} // namespace fw
