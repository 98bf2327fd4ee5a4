/*
 * Checks the conversion of QTF into Pango markup. Markup parses the QTF and renders it with
 * AsPangoMarkup, and Shown hands markup back to Pango to get the plain text it would display, or
 * "<refused>" when Pango rejects it. One test compares exact markup for a table of inputs; the
 * other requires that cut or random inputs still give markup Pango accepts.
 */
#include "sample_document.h"

#include <framework/richtext/PangoMarkup.h>
#include <framework/richtext/ParseQtf.h>

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <random>

using namespace fw;
using namespace std::string_literals;

namespace {

String Markup(const String& qtf)
{
	return AsPangoMarkup(ParseQTF(qtf), 10);
}

// The plain text Pango shows for `markup`, or "<refused>".
String Shown(const String& markup)
{
	char* text = nullptr;
	GError* error = nullptr;
	// An accelerator marker of 0 turns accelerator handling off, so no character is taken out of
	// the shown text; the attribute list is not asked for.
	bool ok = pango_parse_markup(markup.c_str(), -1, 0, nullptr, &text, nullptr, &error);
	// The error is freed whenever one is set, so no failure path leaks it.
	if(error)
		g_error_free(error);
	String shown = ok && text ? text : "<refused>";
	g_free(text);
	return shown;
}

} // namespace

TEST(PangoMarkup, ShowsTheDocument)
{
	struct Row {
		String qtf;
		String markup;
	};
	const Row rows[] = {
		{"plain text", "plain text"},
		{"a&b", "a\nb"},
		{"[* bold] and [/ italic] and [_ under]",
	     "<span weight=\"bold\">bold</span> and <span style=\"italic\">italic</span> and "
	     "<span underline=\"single\">under</span>"},
		{"[*/ a [- b]]", "<span weight=\"bold\" style=\"italic\">a </span>"
	                     "<span weight=\"bold\" style=\"italic\" strikethrough=\"true\">b</span>"},
		{"[* unclosed", "<span weight=\"bold\">unclosed</span>"},
		{"`[`* x`]`&", "[* x]&amp;"},
		{"\1a[* x]&b\1", "a[* x]&amp;b"},
		{"<&>'\"", "&lt;\n&gt;&#39;&quot;"},
		{"[@3 red] [$(255.255.0) on yellow]", "<span foreground=\"#800000\">red</span> "
	                                          "<span background=\"#FFFF00\">on yellow</span>"},
		{"[4 big] [C code] [G gui]", "<span size=\"13619\">big</span> <span font_family=\"Courier New\">code</span> gui"},
		{"x[` 2] H[, 2]O", "x<sup>2</sup> H<sub>2</sub>O"},
		{"[^http`:`/`/a^ link]", "<span underline=\"single\" foreground=\"#0000FF\">link</span>"},
		{"{{1:1 a:: b:: c:: d}}&e", "a\tb\nc\td\ne"},
		{"x@@image:100&100\x80 y", "x y"},
		{"\1tab\there\2\1", "tab\there"}, // control bytes other than tab and line feed are dropped
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.qtf);
		EXPECT_EQ(Markup(row.qtf), row.markup);
	}
	EXPECT_EQ(FirstParagraphAlign(ParseQTF("[= centred&][> right]")), ParaFormat::CENTER);
	// Empty input has no paragraph, and LEFT comes back for it.
	EXPECT_EQ(FirstParagraphAlign(ParseQTF("")), ParaFormat::LEFT);
}

// Whatever a box is handed, its label gets markup that Pango accepts, showing the
// document's text.
TEST(PangoMarkup, AnyTextGivesValidMarkup)
{
	// Prefixes in steps of 7, from the empty string up, cut the sample inside codes, escapes and
	// UTF-8 sequences.
	for(size_t len = 0; len <= sample::kTopic.size(); len += 7) {
		String qtf = sample::kTopic.substr(0, len);
		ASSERT_NE(Shown(Markup(qtf)), "<refused>") << len;
	}
	// QTF syntax, control bytes, markup-special characters, a UTF-8 letter and the invalid byte
	// 0xff; sizeof - 1 leaves out the closing NUL.
	const char alphabet[] = "[]*/_&`\1\2\n <>'\"a\xc3\xa9\xff@^:{}";
	// The fixed seed makes every run test the same 500 strings.
	std::mt19937 random(7);
	for(int round = 0; round < 500; round++) {
		String qtf;
		for(int i = 0; i < 40; i++)
			qtf += alphabet[random() % (sizeof(alphabet) - 1)];
		ASSERT_NE(Shown(Markup(qtf)), "<refused>") << qtf;
	}
	EXPECT_EQ(Shown(Markup("Serial&[* 12] `[x`]")), "Serial\n12 [x]");
}
