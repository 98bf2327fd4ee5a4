/*
 * Tests EncodeHtml on parsed QTF. Encode runs it with Zoom(8, 40), and the body and the collected
 * CSS are searched for expected fragments: links, escaping, labels, the escape map, classes and
 * inline styles, tables, and objects written as PNG files. Other tests wrap a body in Page, save
 * it and hand it to the outside tools: the HTML check, Chromium's DOM dump, screenshots and PDF
 * printing read back with pdffonts and pdftotext.
 */
#include "outside_tools.h"
#include "sample_document.h"

#include <framework/core/FileSystem.h>
#include <framework/draw/Drawing.h>
#include <framework/draw/Png.h>
#include <framework/richtext/DeQtf.h>
#include <framework/richtext/EncodeHtml.h>
#include <framework/richtext/ParseQtf.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace fw;
namespace fs = std::filesystem;

namespace {

// The body EncodeHtml returns, and the CSS rules it adds to the index. Entry i becomes class qtfi,
// and AsCss makes the style sheet from the entries.
struct Html {
	String body;
	Index<String> css;
};

Html Encode(const String& qtf, const VectorMap<String, String>& links = {},
            const VectorMap<String, String>& labels = {}, const VectorMap<String, String>& escape = {})
{
	Html h;
	// Writes into no output folder, uses page name page.html and scales dots by 8/40. The last
	// argument, 0, is the object tolerance; a negative one gives each object its own file.
	h.body = EncodeHtml(ParseQTF(qtf), h.css, links, labels, "", "page.html", Zoom(8, 40), escape, 0);
	return h;
}

// Text as Chromium's DOM dump writes it.
String DomText(const String& text)
{
	String out;
	for(char c : text) {
		// Only <, > and & are escaped, as the DOM dump writes text nodes; quotes pass unchanged.
		switch(c) {
		case '<': out += "&lt;"; break;
		case '>': out += "&gt;"; break;
		case '&': out += "&amp;"; break;
		default: out += c; break;
		}
	}
	return out;
}

// A whole HTML 4.01 page around an encoded body, as a page writer makes one.
String Page(const String& title, const Html& h)
{
	// Declares UTF-8 and puts the collected classes in a style element before the body; this is
	// the page the HTML check and Chromium are given.
	return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
	       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
	       "<title>" +
	       title + "</title>\n<style type=\"text/css\">\n" + AsCss(h.css) + "</style></head>\n"
	                                                                        "<body>\n" +
	       h.body + "</body></html>\n";
}

} // namespace

TEST(EncodeHtml, LinksFollowTheLinkMap)
{
	VectorMap<String, String> links;
	links.Add("topic://Core/src/String$en-us", "src$Core$String$en-us.html");
	links.Add("Upp::String", "src$Core$String.html#Upp..String..class");
	struct Row {
		String target;
		String href;
	};
	// A mapped target keeps whatever follows its first '#'. Unmapped targets pass through with
	// only what a URI cannot hold percent-encoded. Attribute escaping then applies: '&' becomes
	// &amp;, '"' becomes %22 and an apostrophe &#39;, while a second '#' becomes %23.
	const Row rows[] = {
		{"topic://Core/src/String$en-us", "src$Core$String$en-us.html"},
		{"topic://Core/src/String$en-us#label", "src$Core$String$en-us.html#label"},
		{"Upp::String", "src$Core$String.html#Upp..String..class"},
		{"http://example.org/?a=1&b=\"2\"", "http://example.org/?a=1&amp;b=%222%22"},
		{"topic://Other/x#y", "topic://Other/x#y"},
		// What a URI cannot hold is percent-encoded, escapes already there are kept.
		{"topic://App/src/\xe9\x97\x9c\xe6\x96\xbc us", "topic://App/src/%E9%97%9C%E6%96%BC%20us"},
		{"a%41b%zz%4", "a%41b%25zz%254"},
		{"x.html#a#b", "x.html#a%23b"},
		{"x<y>|[z]{w}^`\\", "x%3Cy%3E%7C%5Bz%5D%7Bw%7D%5E%60%5C"},
		{"http://h/p?q=(1)&r=$!*'~", "http://h/p?q=(1)&amp;r=$!*&#39;~"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.target);
		// DeQtf keeps the target's characters from being read as QTF codes inside [^...^].
		Html h = Encode("[^" + DeQtf(row.target) + "^ text]", links);
		EXPECT_NE(h.body.find("<a href=\"" + row.href + "\">text</a>"), String::npos) << h.body;
	}
	// Runs with one link share one A element, formats inside it.
	Html shared = Encode("[^http`:`/`/a^ one [* two] three]");
	EXPECT_NE(shared.body.find("<a href=\"http://a\">one <span style=\"font-weight:bold;\">two</span> three</a>"),
	          String::npos)
		<< shared.body;
	// A 3000-character target writes no href at all.
	EXPECT_EQ(Encode("[^" + String(3000, 'x') + "^ long]").body.find("href"), String::npos);
	// Script and data targets lose the href but keep their text, whatever their letter case and
	// even after a leading space.
	for(const char* script : {"javascript:alert(1)", " JavaScript:x", "data:text/html,x", "vbscript:x"}) {
		Html h = Encode("[^" + DeQtf(script) + "^ text]");
		EXPECT_EQ(h.body.find("href"), String::npos) << script;
		EXPECT_NE(h.body.find("text"), String::npos);
	}
}

TEST(EncodeHtml, TextIsAlwaysEscaped)
{
	// After the escaped text, "&" starts a second paragraph labelled a"b<, so both the text and
	// the label's name attribute must come out escaped.
	Html h = Encode(DeQtf("<script>alert('x')</script> & \"q\"") + "&[:" + DeQtf("a\"b<") + ": labelled]");
	EXPECT_EQ(h.body.find("<script"), String::npos);
	EXPECT_NE(h.body.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"), String::npos);
	EXPECT_NE(h.body.find("<a name=\"a&quot;b&lt;\"></a>"), String::npos) << h.body;
	// A face name holding '}' and "</style>" must neither close the style sheet nor open a script
	// element.
	Html faces = Encode("[!x'}</style><script>! f]");
	EXPECT_EQ(AsCss(faces.css).find("</style"), String::npos);
	EXPECT_EQ(faces.body.find("<script"), String::npos);
}

TEST(EncodeHtml, LabelsBecomeAnchorsNamedByTheLabelMap)
{
	VectorMap<String, String> labels;
	labels.Add("Upp::String::class", "Upp..String..class");
	Html h = Encode("[:Upp`:`:String`:`:class: class String]&[:other: x]", {}, labels);
	EXPECT_NE(h.body.find("<a name=\"Upp..String..class\"></a>class String"), String::npos) << h.body;
	EXPECT_NE(h.body.find("<a name=\"other\"></a>x"), String::npos);
}

// The escape map replaces text, longest key first; its values are text, not markup.
TEST(EncodeHtml, EscapeMapReplacesTextAsText)
{
	// "##Version" is a prefix of "##VersionName". Trying the longer key first keeps the second
	// from becoming "1.0Name", and "##Other", which is in no key, stays as written.
	VectorMap<String, String> escape;
	escape.Add("##Version", "1.0");
	escape.Add("##VersionName", "Vega <beta>");
	Html h = Encode("Version ##Version, named ##VersionName; ##Other", {}, {}, escape);
	EXPECT_NE(h.body.find("Version 1.0, named Vega &lt;beta&gt;; ##Other"), String::npos) << h.body;
}

TEST(EncodeHtml, FormatsBecomeClassesAndInlineStyles)
{
	// The 288 and 83 dots scale to 57.6 and 16.6 pixels, which Zoom rounds to the 58px left and
	// 17px top margins checked below.
	Html h = Encode("[s0;l288;b83;= first [* bold] [@3 red]&][s0;l288;b83;= second&][> other]");
	ASSERT_EQ(h.css.GetCount(), 2);                                                  // equal paragraph formats share one class
	EXPECT_NE(h.css[0].find("margin:17px 0px 0px 58px;"), String::npos) << h.css[0]; // dots * 8 / 40
	EXPECT_NE(h.css[0].find("text-align:center;"), String::npos);
	EXPECT_NE(h.css[0].find("font-size:20px;"), String::npos);
	EXPECT_NE(h.css[1].find("text-align:right;"), String::npos);
	// One line feed ends each of the three paragraphs.
	EXPECT_EQ(std::count(h.body.begin(), h.body.end(), '\n'), 3);
	EXPECT_NE(h.body.find("<p class=\"qtf0\">first <span style=\"font-weight:bold;\">bold</span> "
	                      "<span style=\"color:#800000;\">red</span></p>"),
	          String::npos)
		<< h.body;
	EXPECT_NE(h.body.find("<p class=\"qtf0\">second</p>"), String::npos);
	String sheet = AsCss(h.css);
	EXPECT_EQ(sheet.substr(0, 7), ".qtf0 {");
	EXPECT_NE(sheet.find("\n.qtf1 { "), String::npos);
	EXPECT_NE(Encode("[P x]").css[0].find("page-break-before:always;"), String::npos);
	EXPECT_NE(Encode("&").body.find("<p class=\"qtf0\">&nbsp;</p>"), String::npos);
	EXPECT_NE(Encode("[%CS-CZ x]").body.find("lang=\"cs-cz\""), String::npos);
}

TEST(EncodeHtml, TablesWithHeaderRows)
{
	// Widths 1:3 give columns of 25% and 75%. h1 puts the first row (a, b) in thead and the rest
	// in tbody, and @(204) comes out as #CCCCCC. Five cells in two columns leave the last row one
	// cell short.
	Html h = Encode("{{1:3h1;@(204) a:: b::@2 c:: d:: e}}");
	const String& b = h.body;
	size_t thead = b.find("<thead>"), tbody = b.find("<tbody>");
	ASSERT_NE(thead, String::npos);
	ASSERT_NE(tbody, String::npos);
	EXPECT_LT(thead, b.find(">a<"));
	EXPECT_LT(b.find(">b<"), tbody);
	EXPECT_LT(tbody, b.find(">c<"));
	EXPECT_NE(b.find("<col style=\"width:25.00%\">"), String::npos);
	EXPECT_NE(b.find("<col style=\"width:75.00%\">"), String::npos);
	EXPECT_NE(b.find("background-color:#CCCCCC;"), String::npos);
	EXPECT_NE(b.find("background-color:#FFFFFF;"), String::npos);
	EXPECT_NE(b.find("<td></td></tr>"), String::npos); // the short last row is filled
	Html nested = Encode("{{1 {{1 inner}}}}");
	EXPECT_NE(nested.body.find("<table", nested.body.find("<table") + 1), String::npos);
}

TEST(EncodeHtml, ObjectsArePaintedIntoPngFiles)
{
	// The folder is emptied first, so the file checks see only this run's PNGs.
	String folder = outside_tools::OutputFolder("html-objects");
	for(const auto& entry : fs::directory_iterator(folder))
		fs::remove(entry.path());
	DrawingDraw dw(100, 50, true);
	dw.DrawRect(0, 0, 50, 50, Color(255, 0, 0));
	// A 100×50 drawing with its left half red, as an object 400×200 dots large, which is 80×40 px
	// at this zoom.
	RichObject red = CreateDrawingObject(dw, Size(100, 50), Size(400, 200));
	QtfRichObject a(red), b(red);
	// a and b insert the same object twice. The @@image object of 500×100 dots is written as an
	// empty inline-block span of 100×20 px.
	String qtf = "one " + a + " two " + b + " three @@image:500&100\x80\x81 end";
	Index<String> css;
	String body = EncodeHtml(ParseQTF(qtf), css, {}, {}, folder, "page$Core$A.html", Zoom(8, 40), {}, 0);
	// The same picture twice is written once.
	EXPECT_NE(body.find("<img src=\"page$Core$A_1.png\" width=\"80\" height=\"40\" alt=\"\">"), String::npos) << body;
	EXPECT_EQ(body.find("_2.png"), String::npos);
	EXPECT_NE(body.find("<span style=\"display:inline-block;width:100px;height:20px\"></span>"), String::npos);
	Image png = DecodePng(LoadFile(folder + "/page$Core$A_1.png"));
	ASSERT_EQ(png.GetSize(), Size(80, 40));
	EXPECT_EQ(png.Pixel(10, 20), (RGBA{255, 0, 0, 255}));
	// The 50-pixel red half scales to 40 px, so x = 70 lies where the drawing paints nothing.
	EXPECT_EQ(png.Pixel(70, 20).a, 0); // where the drawing paints nothing, the page shows through
	// With a negative tolerance every object has a file of its own.
	String own = EncodeHtml(ParseQTF(qtf), css, {}, {}, folder, "own.html", Zoom(8, 40), {}, -1);
	EXPECT_NE(own.find("own_2.png"), String::npos);
	EXPECT_TRUE(FileExists(folder + "/own_2.png"));
}

// Every page written passes the HTML 4.01 Transitional check and shows its text in a
// browser; the screenshots stay in the build folder.
TEST(EncodeHtml, PagesPassTidyAndRenderInChromium)
{
	String folder = outside_tools::OutputFolder("html");
	VectorMap<String, String> links;
	links.Add("topic://Core/src/String$en-us", "String.html");
	VectorMap<String, String> labels;
	labels.Add("intro", "intro");
	struct PageCase {
		const char* name;
		String qtf;
		std::vector<String> texts;
	};
	// The hostile page combines escaped markup, a face name holding an apostrophe, a two-column
	// table nested in another and a javascript link. None of these may fail the HTML check or hide
	// the page's text.
	const PageCase pages[] = {
		{"sample", sample::kTopic, {"1. Introduction", "the String topic", "Meaning", "second paragraph of the cell", "\xe4\xbd\xa0\xe5\xa5\xbd", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "the width in dots", "and the text after it."}},
		{"empty", "", {}},
		{"hostile", DeQtf("<b>&</b> \"'") + "&[!a'b! x]{{1 {{1:1 y}}}}&[^javascript`:1^ z]", {"<b>&</b>", "z"}},
	};
	for(const PageCase& pc : pages) {
		SCOPED_TRACE(pc.name);
		Html h;
		h.body = EncodeHtml(ParseQTF(pc.qtf), h.css, links, labels, folder, String(pc.name) + ".html");
		String file = folder + "/" + pc.name + ".html";
		ASSERT_TRUE(SaveFile(file, Page(pc.name, h)));
		EXPECT_EQ(outside_tools::TidyErrors(file), "");
		String shot = folder + "/" + pc.name + ".png";
		fs::remove(shot);
		// One browser run gives both the DOM and the screenshot.
		auto dom = outside_tools::Chromium(file, {"--dump-dom", "--screenshot=" + shot, "--window-size=1000,1600", "--hide-scrollbars"});
		EXPECT_TRUE(fs::exists(shot)) << "no screenshot";
		ASSERT_FALSE(dom.out.empty()) << "Chromium gave no DOM";
		for(const String& text : pc.texts) {
			// The DOM dump escapes text nodes, so the expected text is escaped the same way before
			// the search.
			String escaped = DomText(text);
			EXPECT_NE(dom.out.find(escaped), String::npos) << text;
		}
	}
}

// Chinese, Japanese and Korean text in each of the faces a page names: the browser finds
// a face for it through the page's font lists, as its printout shows (the face
// embedded, the text read back); the screenshot stays in the build folder.
TEST(EncodeHtml, CjkTextFindsAFaceInTheBrowser)
{
	const char* texts[] = {"繁體中文的說明", "简体中文的说明", "日本語のテキスト", "한국어 문서"};
	String qtf;
	// Each face code is paired with each of the four scripts, one paragraph per pair, with a Latin
	// word before the text.
	for(const char* face : {"R", "A", "C", "G"})
		for(const char* text : texts)
			qtf += String("[") + face + "+100 Latin " + text + "]&";
	String folder = outside_tools::OutputFolder("html");
	String file = folder + "/cjk.html";
	ASSERT_TRUE(SaveFile(file, Page("CJK", Encode(qtf))));
	EXPECT_EQ(outside_tools::TidyErrors(file), "");

	String pdf = folder + "/cjk.pdf";
	fs::remove(pdf);
	// Printing to PDF lets pdffonts list the embedded faces, which must include WenQuanYi, and
	// lets pdftotext read the text back.
	outside_tools::Chromium(file, {"--print-to-pdf=" + pdf, "--no-pdf-header-footer"});
	ASSERT_TRUE(fs::exists(pdf)) << "Chromium printed nothing";
	String fonts = outside_tools::Run({"pdffonts", pdf}).out;
	EXPECT_NE(fonts.find("WenQuanYi"), String::npos) << fonts;
	String printed = outside_tools::Run({"pdftotext", "-enc", "UTF-8", pdf, "-"}).out;
	for(const char* text : texts)
		EXPECT_NE(printed.find(text), String::npos) << text << "\n"
													<< printed;

	String shot = folder + "/cjk.png";
	fs::remove(shot);
	outside_tools::Chromium(file, {"--screenshot=" + shot, "--window-size=800,700", "--hide-scrollbars"});
	EXPECT_TRUE(fs::exists(shot)) << "no screenshot";
}

namespace {

// Matches the paper colour (255, 220, 0) within a margin on each component.
bool IsYellow(RGBA c) { return c.r > 240 && c.g > 200 && c.g < 240 && c.b < 30; }

// The rows of the screenshot that hold dark ink left of x = `width`, as runs [first, last].
std::vector<std::pair<int, int>> InkBands(const Image& shot, int width)
{
	std::vector<std::pair<int, int>> bands;
	bool inBand = false;
	// A row with ink extends the current band when the row above had ink too; a row without ink
	// ends the band.
	for(int y = 0; y < shot.GetHeight(); y++) {
		bool ink = false;
		for(int x = 0; x < width && !ink; x++) {
			RGBA c = shot.Pixel(x, y);
			ink = c.r < 100 && c.g < 100 && c.b < 100;
		}
		if(ink && !inBand)
			bands.emplace_back(y, y);
		if(ink)
			bands.back().second = y;
		inBand = ink;
	}
	return bands;
}

} // namespace

// A paragraph whose style replaced the paper colour of the bracket around it is not
// painted in that colour, while one written in the colour is; the screenshot shows it.
TEST(EncodeHtml, AStyledParagraphKeepsNoPaperOfTheBracketAroundIt)
{
	String folder = outside_tools::OutputFolder("html");
	String file = folder + "/styled-paper.html";
	// The first paragraph sits in a bracket of that colour but carries its own s0 style; the
	// second is written in the colour directly.
	ASSERT_TRUE(SaveFile(file, Page("paper", Encode("[$(255.220.0) [s0; x]]&[$(255.220.0) y]"))));
	String shot = folder + "/styled-paper.png";
	fs::remove(shot);
	outside_tools::Chromium(file, {"--screenshot=" + shot, "--window-size=400,200", "--hide-scrollbars"});
	Image image = DecodePng(LoadFile(shot));
	ASSERT_FALSE(image.IsEmpty()) << "no screenshot";
	std::vector<std::pair<int, int>> bands = InkBands(image, 100);
	ASSERT_EQ(bands.size(), 2u); // "x", then "y"
	for(int i = 0; i < 2; i++) {
		// The middle row of each band is sampled at x = 300, right of the short text, where only
		// the paragraph's background shows.
		int middle = (bands[i].first + bands[i].second) / 2;
		EXPECT_EQ(IsYellow(image.Pixel(300, middle)), i == 1) << "paragraph " << i;
	}
}
