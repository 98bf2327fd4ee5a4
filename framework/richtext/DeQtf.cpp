/*
 * Escapes text for QTF by putting a backquote before each byte from 33 to 127 that is not a letter
 * or a digit; a null C string counts as empty.
 */
#include <framework/richtext/DeQtf.h>

namespace fw {

namespace {

bool NeedsBackquote(unsigned char c)
{
	bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
	return c >= 33 && c <= 127 && !alnum;
}

} // namespace

String DeQtf(const String& text)
{
	String out;
	out.reserve(text.size() + text.size() / 4);
	for(unsigned char c : text) {
		if(NeedsBackquote(c))
			out += '`';
		out += static_cast<char>(c);
	}
	return out;
}

String DeQtf(const char* text)
{
	return DeQtf(String(text ? text : ""));
}

} // namespace fw
