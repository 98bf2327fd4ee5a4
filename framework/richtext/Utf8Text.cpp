#include <framework/richtext/Utf8Text.h>

#include <framework/core/Utf.h>

namespace fw::detail {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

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
		char32_t c;
		size_t n = Utf8CharAt(bytes + i, len - i, c);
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
