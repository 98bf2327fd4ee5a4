#pragma once
// Character classes, letter case and trimming of the framework's texts.
#include <framework/core/String.h>

namespace fw {

using wchar = char16_t; // one UTF-16 code unit, as WString holds them

// White space: the codes 9 to 13 and 32.
bool IsSpace(int c);
// ASCII letters and digits only ("0"-"9", "A"-"Z", "a"-"z").
bool IsAlNum(int c);
// ASCII digits only ("0"-"9"); inline, as readers test every byte with it.
constexpr bool IsDigit(int c)
{
	return c >= '0' && c <= '9';
}
// Letter case of a character code (UTF-16 or Unicode), for ASCII and the Latin-1,
// Latin Extended-A, Greek and Cyrillic letters; other codes have no case.
bool IsUpper(int c);
bool IsLower(int c);
int ToLower(int c);
int ToUpper(int c);

// ASCII-only case folding: "A"-"Z" become "a"-"z", every other byte is kept. The one
// place for byte-wise case-insensitive comparison of names and keys.
constexpr char ToAsciiLower(char c)
{
	return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
String ToAsciiLower(const String& s);
// True when a and b are equal after ToAsciiLower.
bool EqualsAsciiNoCase(const String& a, const String& b);

// Letter case of a UTF-8 text in the default character set. Bytes that are not
// well-formed UTF-8 are copied unchanged.
String ToLower(const String& s);
String ToUpper(const String& s);

// The text without its leading (TrimLeft) or trailing (TrimRight) white space.
String TrimLeft(const String& s);
String TrimRight(const String& s);

} // namespace fw
