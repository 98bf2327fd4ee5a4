#pragma once
// UTF-8 <-> UTF-16 conversion, and the one UTF-8 character codec the framework uses:
// every decoding and check of UTF-8 goes through Utf8CharAt (code that only steps over
// continuation bytes does not decode).
#include <framework/core/String.h>

#include <cstddef>

namespace fw {

// The length (1 to 4) of the well-formed UTF-8 character that starts at s, with at most
// `left` bytes readable there, its code point in `c`; 0 when the bytes are not one
// (overlong forms, surrogates and values above U+10FFFF included).
int Utf8CharAt(const char* s, size_t left, char32_t& c);

// The character at s[i], with i moved past it; i must be below s.size(). A byte that
// does not start a well-formed character gives U+FFFD and moves i by one byte, as
// ToUtf16 and AppendValidUtf8 treat it.
char32_t DecodeUtf8(const String& s, size_t& i);

// Appends bytes[0, len) to `out` with every byte that does not start a well-formed
// character (overlong forms, surrogates, codes above U+10FFFF, cut sequences) replaced
// by U+FFFD.
void AppendValidUtf8(String& out, const char* bytes, size_t len);

// Appends `c` in UTF-8; a surrogate or a value above U+10FFFF is written as U+FFFD.
void AppendUtf8(String& out, char32_t c);

// Malformed UTF-8 bytes become U+FFFD; characters above U+FFFF become surrogate pairs.
WString ToUtf16(const String& s);
// Surrogate pairs become one character; a lone surrogate becomes U+FFFD.
String ToUtf8(const WString& s);

} // namespace fw
