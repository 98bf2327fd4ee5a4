/*
 * Copies ASCII runs in single appends and checks each other sequence with Utf8CharAt.
 */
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
		// When no sequence decodes, just one byte is replaced and scanning resumes at the next
		// byte.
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

} // namespace fw::detail
