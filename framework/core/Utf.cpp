/*
 * Decodes UTF-8 through the single checker Utf8CharAt. DecodeUtf8 and AppendValidUtf8 turn each
 * byte it rejects into U+FFFD and go on from the next byte. AppendUtf8 encodes one code point, and
 * the UTF-16 conversions build and split surrogate pairs around these calls.
 */
#include <framework/core/Utf.h>

namespace fw {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

int Utf8CharAt(const char* s, size_t left, char32_t& c)
{
	const unsigned char* b = reinterpret_cast<const unsigned char*>(s);
	if(left == 0)
		return 0;
	if(b[0] < 0x80) {
		c = b[0];
		return 1;
	}
	int n;
	char32_t min;
	// The lead byte fixes the length, its payload bits and the smallest value that needs this
	// length.
	if((b[0] & 0xE0) == 0xC0) {
		n = 2;
		c = b[0] & 0x1F;
		min = 0x80;
	}
	else if((b[0] & 0xF0) == 0xE0) {
		n = 3;
		c = b[0] & 0x0F;
		min = 0x800;
	}
	else if((b[0] & 0xF8) == 0xF0) {
		n = 4;
		c = b[0] & 0x07;
		min = 0x10000;
	}
	else
		return 0;
	// A sequence cut off by the end of the readable bytes counts as malformed.
	if(left < size_t(n))
		return 0;
	for(int k = 1; k < n; k++) {
		if((b[k] & 0xC0) != 0x80)
			return 0;
		c = (c << 6) | (b[k] & 0x3F);
	}
	// Overlong forms and surrogates are rejected here: C0 80 decodes to 0, below 0x80, and ED A0
	// 80 decodes to 0xD800.
	if(c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
		return 0;
	return n;
}

char32_t DecodeUtf8(const String& s, size_t& i)
{
	char32_t c;
	int n = Utf8CharAt(s.data() + i, s.size() - i, c);
	if(n == 0) {
		i++;
		return kReplacement;
	}
	i += n;
	return c;
}

void AppendValidUtf8(String& out, const char* bytes, size_t len)
{
	const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
	size_t i = 0;
	while(i < len) {
		size_t start = i;
		// Copies each run of ASCII bytes in one append and decodes only the bytes at or above
		// 0x80.
		while(i < len && b[i] < 0x80)
			i++;
		out.append(bytes + start, i - start);
		if(i >= len)
			break;
		char32_t c;
		size_t n = Utf8CharAt(bytes + i, len - i, c);
		if(n) {
			out.append(bytes + i, n);
			i += n;
		}
		else {
			out += "\xEF\xBF\xBD"; // U+FFFD
			i++;
		}
	}
}

void AppendUtf8(String& out, char32_t c)
{
	if(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
		c = kReplacement;
	if(c < 0x80)
		out += char(c);
	else if(c < 0x800) {
		out += char(0xC0 | (c >> 6));
		out += char(0x80 | (c & 0x3F));
	}
	else if(c < 0x10000) {
		out += char(0xE0 | (c >> 12));
		out += char(0x80 | ((c >> 6) & 0x3F));
		out += char(0x80 | (c & 0x3F));
	}
	else {
		out += char(0xF0 | (c >> 18));
		out += char(0x80 | ((c >> 12) & 0x3F));
		out += char(0x80 | ((c >> 6) & 0x3F));
		out += char(0x80 | (c & 0x3F));
	}
}

WString ToUtf16(const String& s)
{
	WString out;
	out.reserve(s.size());
	for(size_t i = 0; i < s.size();) {
		char32_t c = DecodeUtf8(s, i);
		// U+1F600 minus 0x10000 is 0xF600. Its top 10 bits, 0x3D, give 0xD83D, and its low 10
		// bits, 0x200, give 0xDE00.
		if(c >= 0x10000) {
			c -= 0x10000;
			out += char16_t(0xD800 + (c >> 10));
			out += char16_t(0xDC00 + (c & 0x3FF));
		}
		else
			out += char16_t(c);
	}
	return out;
}

String ToUtf8(const WString& s)
{
	String out;
	out.reserve(s.size());
	for(size_t i = 0; i < s.size(); i++) {
		char32_t c = s[i];
		// A pair is joined only when a high surrogate is directly followed by a low one.
		if(c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
			c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
			i++;
		}
		else if(c >= 0xD800 && c <= 0xDFFF)
			c = kReplacement;
		AppendUtf8(out, c);
	}
	return out;
}

} // namespace fw
