#include <framework/richtext/Utf8Text.h>

#include <cstdio>

namespace fw::detail {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed sequence at b[0], or 0.
size_t SequenceLength(const unsigned char* b, size_t left)
{
	unsigned char c = b[0];
	size_t len;
	unsigned min;
	unsigned cp;
	if(c < 0x80)
		return 1;
	if(c >= 0xC2 && c <= 0xDF) {
		len = 2;
		cp = c & 0x1F;
		min = 0x80;
	}
	else if(c >= 0xE0 && c <= 0xEF) {
		len = 3;
		cp = c & 0x0F;
		min = 0x800;
	}
	else if(c >= 0xF0 && c <= 0xF4) {
		len = 4;
		cp = c & 0x07;
		min = 0x10000;
	}
	else
		return 0;
	if(left < len)
		return 0;
	for(size_t i = 1; i < len; i++) {
		if((b[i] & 0xC0) != 0x80)
			return 0;
		cp = cp << 6 | (b[i] & 0x3F);
	}
	if(cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
		return 0;
	return len;
}

} // namespace

void AppendValidUtf8(String& out, const char* bytes, size_t len)
{
	const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
	size_t i = 0;
	while(i < len) {
		size_t start = i;
		while(i < len && b[i] < 0x80)
			i++;
		out.append(bytes + start, i - start);
		if(i >= len)
			break;
		size_t n = SequenceLength(b + i, len - i);
		if(n) {
			out.append(bytes + i, n);
			i += n;
		}
		else {
			out += kReplacement;
			i++;
		}
	}
}

void AppendCodePoint(String& out, unsigned cp)
{
	if(cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
		out += kReplacement;
	}
	else if(cp < 0x80) {
		out += char(cp);
	}
	else if(cp < 0x800) {
		out += char(0xC0 | cp >> 6);
		out += char(0x80 | (cp & 0x3F));
	}
	else if(cp < 0x10000) {
		out += char(0xE0 | cp >> 12);
		out += char(0x80 | (cp >> 6 & 0x3F));
		out += char(0x80 | (cp & 0x3F));
	}
	else {
		out += char(0xF0 | cp >> 18);
		out += char(0x80 | (cp >> 12 & 0x3F));
		out += char(0x80 | (cp >> 6 & 0x3F));
		out += char(0x80 | (cp & 0x3F));
	}
}

void AppendMarkupEscaped(String& out, const String& text)
{
	for(char c : text) {
		switch(c) {
		case '&': out += "&amp;"; break;
		case '<': out += "&lt;"; break;
		case '>': out += "&gt;"; break;
		case '"': out += "&quot;"; break;
		case '\'': out += "&#39;"; break;
		default:
			if(static_cast<unsigned char>(c) >= 32 || c == '\t' || c == '\n')
				out += c;
			break;
		}
	}
}

String HexColor(Color c)
{
	char buf[8];
	std::snprintf(buf, sizeof(buf), "#%02X%02X%02X", c.GetR(), c.GetG(), c.GetB());
	return buf;
}

unsigned NextCodePoint(const String& s, size_t& i)
{
	unsigned char c = s[i++];
	if(c < 0x80)
		return c;
	int extra = 1;
	if(c >= 0xF0)
		extra = 3;
	else if(c >= 0xE0)
		extra = 2;
	unsigned cp = c & (0x3F >> extra);
	while(extra-- > 0 && i < s.size())
		cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
	return cp;
}

} // namespace fw::detail
