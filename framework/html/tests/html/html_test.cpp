/*
 * Checks the HTML helpers against exact output: escaping of text and attribute values, colours as
 * upper-case hex, attributes in the order set, the joining of fragments, and the page frame that
 * HtmlHeader builds around BODY.
 */
#include <framework/html/Html.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(Html, EscapesTextAndAttributeValues)
{
	EXPECT_EQ(EscapeHtml("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
	// UTF-8 bytes pass through, while an entity already present is escaped again.
	EXPECT_EQ(EscapeHtml("caf\xC3\xA9 &amp;"), "caf\xC3\xA9 &amp;amp;");
	EXPECT_EQ(EscapeHtml("a\tb\nc\rd\x01"
	                     "e\x1B"
	                     "f"),
	          "a\tb\ncdef"); // control bytes dropped
	EXPECT_EQ(Htmls::Text("<x>").ToString(), "&lt;x&gt;");
	// A value that tries to close its quote and open a new tag stays inside the quoted attribute.
	EXPECT_EQ(HtmlTag("A").Attr("HREF", "a\"><script>")().ToString(), "<A HREF=\"a&quot;&gt;&lt;script&gt;\"></A>");
}

TEST(Html, WritesColoursAsUpperCaseHex)
{
	EXPECT_EQ(ColorToHtml(Color(110, 137, 174)), "#6E89AE");
	EXPECT_EQ(ColorToHtml(Color(0, 0, 128)), "#000080");
	EXPECT_EQ(ColorToHtml(Color(255, 255, 255)), "#FFFFFF");
	// The Null colour adds nothing, while the attribute chained after it is still written.
	EXPECT_EQ(HtmlTag("TD").BgColor(Color()).Attr("X", 1)().ToString(), "<TD X=\"1\"></TD>"); // Null sets nothing
}

TEST(Html, KeepsAttributesInTheOrderSet)
{
	HtmlTag table("TABLE");
	table.Border(0).CellSpacing(0).CellPadding(0).BgColor(Color(255, 255, 255)).Width("100%").Style("a: b;");
	EXPECT_EQ(table(HtmlTag("TR")(HtmlTag("TD")(Htmls::Text("x")))).ToString(),
	          "<TABLE BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\" BGCOLOR=\"#FFFFFF\" WIDTH=\"100%\" "
	          "style=\"a: b;\"><TR><TD>x</TD></TR></TABLE>");
	EXPECT_EQ(HtmlTag("TD").ColSpan(3).Height(6).VAlign("TOP")().ToString(),
	          "<TD COLSPAN=\"3\" HEIGHT=\"6\" VALIGN=\"TOP\"></TD>");
	// An Htmls made from a String counts as markup; only Text escapes.
	Htmls both = Htmls("<P>") + Htmls::Text("&");
	both += Htmls("</P>");
	EXPECT_EQ(both.ToString(), "<P>&amp;</P>");
}

TEST(Html, HeaderFramesTheBody)
{
	HtmlTag page = HtmlHeader("A <b> & \"c\"", "p { x: y; }\n", "<META NAME=\"k\">");
	page.BgColor(Color(210, 217, 210)).ALink(Color(128, 0, 0));
	// Attributes set after HtmlHeader go into the BODY start tag, between the head and the
	// content.
	const String html = page(Htmls("content")).ToString();
	EXPECT_EQ(html,
	          "<HTML>\n<HEAD>\n"
	          "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
	          "<META NAME=\"GENERATOR\" CONTENT=\"Talvex\">\n"
	          "<TITLE>A &lt;b&gt; &amp; &quot;c&quot;</TITLE>\n"
	          "<STYLE TYPE=\"text/css\"><!--\np { x: y; }\n-->\n</STYLE>\n"
	          "<META NAME=\"k\">\n</HEAD>\n"
	          "<BODY BGCOLOR=\"#D2D9D2\" ALINK=\"#800000\">content</BODY>\n</HTML>\n");
}
