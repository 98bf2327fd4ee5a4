#pragma once
// Building HTML text: fragments, tags with attributes, the page header.
#include <framework/core/Color.h>
#include <framework/core/String.h>

#include <utility>

namespace fw {

// `text` made safe as HTML text and as a quoted attribute value: "&", "<", ">", "\""
// and "'" become entities; control characters other than tab and line feed are dropped
// (a carriage return too); other bytes pass unchanged. Pango markup is escaped the same
// way.
String EscapeHtml(const String& text);
// Appends EscapeHtml(text) to `out`.
void AppendEscapedHtml(String& out, const String& text);

// "#" and two upper-case hexadecimal digits per component: Color(110, 137, 174) gives
// "#6E89AE". Pango markup writes colours the same way.
String ColorToHtml(Color color);

// A fragment of HTML: text that is already markup.
class Htmls {
public:
	Htmls() = default;
	explicit Htmls(String html) : html(std::move(html)) {}

	// Plain text, escaped.
	static Htmls Text(const String& text) { return Htmls(EscapeHtml(text)); }

	Htmls& operator+=(const Htmls& more)
	{
		html += more.html;
		return *this;
	}
	friend Htmls operator+(Htmls a, const Htmls& b) { return a += b; }

	const String& ToString() const { return html; }
	bool IsEmpty() const { return html.empty(); }

private:
	String html;
};

// One element: its name and its attributes in the order they were set. Values are
// escaped and quoted; colours are written with ColorToHtml (a Null colour sets
// nothing).
class HtmlTag {
public:
	explicit HtmlTag(const char* name) : name(name) {}

	HtmlTag& Attr(const char* attribute, const String& value);
	HtmlTag& Attr(const char* attribute, const char* value) { return Attr(attribute, String(value)); }
	HtmlTag& Attr(const char* attribute, int value) { return Attr(attribute, std::to_string(value)); }
	HtmlTag& Attr(const char* attribute, Color color);

	HtmlTag& Border(int n) { return Attr("BORDER", n); }
	HtmlTag& CellSpacing(int n) { return Attr("CELLSPACING", n); }
	HtmlTag& CellPadding(int n) { return Attr("CELLPADDING", n); }
	HtmlTag& Width(const String& w) { return Attr("WIDTH", w); } // "100%" or pixels
	HtmlTag& Height(int pixels) { return Attr("HEIGHT", pixels); }
	HtmlTag& ColSpan(int n) { return Attr("COLSPAN", n); }
	HtmlTag& VAlign(const char* v) { return Attr("VALIGN", v); }
	HtmlTag& BgColor(Color c) { return Attr("BGCOLOR", c); }
	HtmlTag& Style(const String& css) { return Attr("style", css); }
	HtmlTag& ALink(Color c) { return Attr("ALINK", c); }
	HtmlTag& Link(Color c) { return Attr("LINK", c); }
	HtmlTag& VLink(Color c) { return Attr("VLINK", c); }

	Htmls Open() const;  // the start tag with its attributes (and what leads up to it)
	Htmls Close() const; // the end tag (and what follows it)

	// The element enclosing `content`; without content an empty element.
	Htmls operator()(const Htmls& content = Htmls()) const;
	// The element enclosing a tag that holds nothing.
	Htmls operator()(const HtmlTag& inner) const { return (*this)(inner()); }

private:
	friend HtmlTag HtmlHeader(const String&, const String&, const String&);

	String name;
	String attributes;
	String before, after; // HtmlHeader's frame round the BODY element
};

// The BODY element of a page, framed by the document: HTML and HEAD with the
// content-type and generator lines, TITLE (escaped), a STYLE block holding `css`,
// `headExtra` as it stands, then the BODY tag; the frame is closed after the body.
// Attributes set on the result go on BODY.
HtmlTag HtmlHeader(const String& title, const String& css = String(), const String& headExtra = String());

} // namespace fw
