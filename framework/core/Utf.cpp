#include <framework/core/Utf.h>

namespace fw {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(String& out, char32_t c)
{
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

// Decodes one character at s[i], advancing i; malformed input yields U+FFFD and one byte.
char32_t DecodeUtf8(const String& s, size_t& i)
{
	unsigned char b = s[i++];
	if(b < 0x80)
		return b;
	int extra;
	char32_t c, min;
	if((b & 0xE0) == 0xC0) {
		extra = 1;
		c = b & 0x1F;
		min = 0x80;
	}
	else if((b & 0xF0) == 0xE0) {
		extra = 2;
		c = b & 0x0F;
		min = 0x800;
	}
	else if((b & 0xF8) == 0xF0) {
		extra = 3;
		c = b & 0x07;
		min = 0x10000;
	}
	else
		return kReplacement;
	size_t j = i;
	for(int k = 0; k < extra; k++, j++) {
		if(j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80)
			return kReplacement;
		c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
	}
	if(c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
		return kReplacement;
	i = j;
	return c;
}

} // namespace

WString ToUtf16(const String& s)
{
	WString out;
	out.reserve(s.size());
	for(size_t i = 0; i < s.size();) {
		char32_t c = DecodeUtf8(s, i);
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
