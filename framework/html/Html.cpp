/*
 * Builds HTML text: escaping, colour formatting and tag rendering. EscapeHtml reserves room and
 * hands the work to AppendEscapedHtml. HtmlTag collects its attribute text as each Attr call is
 * made; Open, Close and operator() then join the tag's pieces around the content. HtmlHeader
 * stores the document frame in the BODY tag's before and after strings.
 */
#include <framework/html/Html.h>

#include <cstdio>

namespace fw {

String EscapeHtml(const String& text)
{
	String out;
	out.reserve(text.size());
	AppendEscapedHtml(out, text);
	return out;
}

void AppendEscapedHtml(String& out, const String& text)
{
	for(char c : text) {
		switch(c) {
		case '&': out += "&amp;"; break;
		case '<': out += "&lt;"; break;
		case '>': out += "&gt;"; break;
		case '"': out += "&quot;"; break;
		case '\'': out += "&#39;"; break;
		default:
			// The cast to unsigned keeps bytes of 128 and above, such as UTF-8 sequences, from
			// counting as negative, so only ASCII control bytes other than tab and line feed are
			// dropped.
			if(static_cast<unsigned char>(c) >= 32 || c == '\t' || c == '\n')
				out += c;
			break;
		}
	}
}

String ColorToHtml(Color color)
{
	// '#', six hex digits and the terminator fill all eight bytes.
	char buf[8];
	std::snprintf(buf, sizeof(buf), "#%02X%02X%02X", color.GetR(), color.GetG(), color.GetB());
	return buf;
}

HtmlTag& HtmlTag::Attr(const char* attribute, const String& value)
{
	attributes += ' ';
	attributes += attribute;
	attributes += "=\"" + EscapeHtml(value) + "\"";
	return *this;
}

HtmlTag& HtmlTag::Attr(const char* attribute, Color color)
{
	// A Null colour returns the tag unchanged, adding no empty attribute.
	return color.IsNull() ? *this : Attr(attribute, ColorToHtml(color));
}

Htmls HtmlTag::Open() const
{
	return Htmls(before + "<" + name + attributes + ">");
}

Htmls HtmlTag::Close() const
{
	return Htmls("</" + name + ">" + after);
}

Htmls HtmlTag::operator()(const Htmls& content) const
{
	return Open() + content + Close();
}

HtmlTag HtmlHeader(const String& title, const String& css, const String& headExtra)
{
	HtmlTag body("BODY");
	body.before = "<HTML>\n<HEAD>\n"
	              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
	              "<META NAME=\"GENERATOR\" CONTENT=\"Talvex\">\n"
	              "<TITLE>" +
	              EscapeHtml(title) + "</TITLE>\n"
	                                  "<STYLE TYPE=\"text/css\"><!--\n" +
	              css + "-->\n</STYLE>\n" +
	              headExtra + "\n</HEAD>\n";
	body.after = "\n</HTML>\n";
	return body;
}

} // namespace fw
