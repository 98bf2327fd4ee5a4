#include <framework/richtext/PangoMarkup.h>

#include <framework/core/Utf.h>

#include <vector>

namespace fw {

namespace {

void AppendEscaped(String& out, char c)
{
	switch(c) {
	case '&': out += "&amp;"; break;
	case '<': out += "&lt;"; break;
	case '>': out += "&gt;"; break;
	case '\'': out += "&apos;"; break;
	case '"': out += "&quot;"; break;
	default: out += c; break;
	}
}

struct OpenBracket {
	bool formats;      // false: an unsupported bracket shown literally
	String closeTags;  // what ends the formatting, innermost tag first
};

// Reads the code list after a "[" at `pos`; true when it holds only character
// formats we render. `end` becomes the index of the space that ends the list.
bool ReadFormatCodes(const String& qtf, size_t pos, size_t& end, String& openTags, String& closeTags)
{
	bool bold = false, italic = false, underline = false;
	size_t i = pos + 1;
	for(; i < qtf.size() && qtf[i] != ' '; i++) {
		switch(qtf[i]) {
		case '*': bold = true; break;
		case '/': italic = true; break;
		case '_': underline = true; break;
		default: return false;
		}
	}
	if(i >= qtf.size())
		return false; // a code list without its ending space is not a bracket
	end = i;
	openTags.clear();
	closeTags.clear();
	if(bold) { openTags += "<b>"; closeTags.insert(0, "</b>"); }
	if(italic) { openTags += "<i>"; closeTags.insert(0, "</i>"); }
	if(underline) { openTags += "<u>"; closeTags.insert(0, "</u>"); }
	return true;
}

} // namespace

String QtfToPangoMarkup(const String& qtf)
{
	String out;
	std::vector<OpenBracket> open;
	size_t n = qtf.find('\0');
	if(n == String::npos)
		n = qtf.size();
	const String text = qtf.substr(0, n);
	for(size_t i = 0; i < n; i++) {
		char c = text[i];
		unsigned char u = static_cast<unsigned char>(c);
		if(u == 1) {
			size_t close = text.find('\1', i + 1);
			if(close == String::npos)
				close = n;
			for(size_t j = i + 1; j < close; j++)
				AppendEscaped(out, text[j]);
			i = close;
		}
		else if(u < 32) {
			// dropped, as QTF drops every other control byte
		}
		else if(c == '`') {
			if(i + 1 < n)
				AppendEscaped(out, text[++i]);
			else
				out += '`'; // nothing left to escape: show the backquote itself
		}
		else if(c == '&') {
			out += '\n';
		}
		else if(c == '[') {
			size_t end;
			String openTags, closeTags;
			if(ReadFormatCodes(text, i, end, openTags, closeTags)) {
				out += openTags;
				open.push_back({true, closeTags});
				i = end;
			}
			else {
				out += '[';
				open.push_back({false, {}});
			}
		}
		else if(c == ']') {
			if(open.empty())
				continue;
			OpenBracket b = open.back();
			open.pop_back();
			out += b.formats ? b.closeTags : String("]");
		}
		else {
			AppendEscaped(out, c);
		}
	}
	while(!open.empty()) {
		out += open.back().closeTags;
		open.pop_back();
	}
	return ToUtf8(ToUtf16(out));
}

} // namespace fw
