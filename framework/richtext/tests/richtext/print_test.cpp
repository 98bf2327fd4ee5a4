#include "outside_tools.h"
#include "sample_document.h"

#include <framework/core/FileSystem.h>
#include <framework/core/Utf.h>
#include <framework/draw/Drawing.h>
#include <framework/draw/PdfDraw.h>
#include <framework/draw/TextShaping.h>
#include <framework/richtext/DeQtf.h>
#include <framework/richtext/ParseQtf.h>
#include <framework/richtext/Print.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

using namespace fw;
namespace fs = std::filesystem;

namespace {

const Rect kPage(0, 0, 3968, 6074);

// Records what each page holds.
class PageRecorder : public DrawingDraw {
public:
	PageRecorder() : DrawingDraw(3968, 6074, true) {}
	bool Dots() const override { return true; }
	void StartPage() override { starts.push_back(int(GetResult().GetOps().size())); }
	void EndPage() override { ends.push_back(int(GetResult().GetOps().size())); }

	// The texts of the glyph runs drawn on page `page`, with their rectangles.
	std::vector<std::pair<String, Rect>> Texts(int page) const
	{
		std::vector<std::pair<String, Rect>> out;
		for(const DrawingOp& op : Ops(page, DrawingOp::GLYPHS))
			out.emplace_back(op.glyphs->text, op.rect);
		return out;
	}
	std::vector<DrawingOp> Ops(int page, DrawingOp::Kind kind) const
	{
		std::vector<DrawingOp> out;
		Drawing drawing = GetResult(); // holds the operations while they are read
		const auto& ops = drawing.GetOps();
		for(int i = starts.at(page); i < ends.at(page); i++)
			if(ops[i].kind == kind)
				out.push_back(ops[i]);
		return out;
	}
	std::vector<int> starts, ends;
};

String PageText(const PageRecorder& r, int page)
{
	String s;
	for(const auto& [text, rect] : r.Texts(page))
		s += text;
	return s;
}

String Numbered(int from, int to)
{
	String qtf;
	for(int i = from; i <= to; i++)
		qtf += "[s0; Paragraph number " + std::to_string(i) + " of a long document.&]";
	return qtf;
}

} // namespace

TEST(Print, PlacesTextByItsParagraphFormat)
{
	PageRecorder r;
	EXPECT_EQ(Print(r, ParseQTF("[l500; left]&[= centred]&[> right]&[b300; below]"), kPage), 1);
	auto texts = r.Texts(0);
	ASSERT_EQ(texts.size(), 4u);
	EXPECT_EQ(texts[0].first, "left");
	EXPECT_EQ(texts[0].second.left, 500);
	const Rect& c = texts[1].second;
	EXPECT_NEAR(c.left + c.Width() / 2, kPage.Width() / 2, 10);
	EXPECT_NEAR(texts[2].second.right, kPage.Width(), 10);
	EXPECT_LT(texts[0].second.top, texts[1].second.top);
	EXPECT_GE(texts[3].second.top - texts[2].second.bottom, 290); // space before
}

TEST(Print, BreaksLinesWithinTheWidth)
{
	String words;
	for(int i = 0; i < 200; i++)
		words += "word" + std::to_string(i) + " ";
	for(String codes : {"", "#", "l400;r300;"}) {
		SCOPED_TRACE(codes);
		PageRecorder r;
		Print(r, ParseQTF("[" + codes + " " + words + "]"), kPage);
		auto texts = r.Texts(0);
		std::set<int> lines;
		for(const auto& [text, rect] : texts) {
			EXPECT_GE(rect.left, codes.size() > 1 ? 400 : 0);
			EXPECT_LE(rect.right, kPage.Width() - (codes.size() > 1 ? 300 : 0) + 2) << text;
			lines.insert(rect.top);
		}
		EXPECT_GT(lines.size(), 5u);
		String all = PageText(r, 0);
		EXPECT_NE(all.find("word0 word1"), String::npos);
		EXPECT_NE(all.find("word199"), String::npos);
	}
}

TEST(Print, PaginatesWithPageBreaksAndKeepsTableHeaders)
{
	PageRecorder r;
	String rows = "[ {{1:2h1;@(204) [* Column A]:: [* Column B]::@2 ";
	for(int i = 0; i < 120; i++)
		rows += (i ? ":: " : "") + String("row ") + std::to_string(i) + ":: value " + std::to_string(i);
	rows += "}}&]";
	String qtf = Numbered(1, 3) + "[P Second page]&" + rows + "[s0; After the table]";
	int pages = Print(r, ParseQTF(qtf), kPage);
	ASSERT_GE(pages, 4);
	ASSERT_EQ(int(r.starts.size()), pages);
	EXPECT_EQ(PageText(r, 0).find("Second page"), String::npos);
	EXPECT_EQ(PageText(r, 1).find("Second page"), 0u);
	for(int p = 2; p < pages; p++) // the header row on every page the table continues on
		EXPECT_NE(PageText(r, p).find("Column AColumn B"), String::npos) << p;
	EXPECT_NE(PageText(r, pages - 1).find("After the table"), String::npos);
	// Nothing is drawn below the page's end.
	for(int p = 0; p < pages; p++)
		for(const auto& [text, rect] : r.Texts(p))
			EXPECT_LE(rect.bottom, kPage.bottom + 5) << text;
	// Grid lines and the header's background.
	EXPECT_FALSE(r.Ops(2, DrawingOp::RECT).empty());
}

TEST(Print, ShowsObjectsAndEmptyDocuments)
{
	DrawingDraw dw(200, 100, true);
	dw.DrawRect(0, 0, 200, 100, Color(0, 0, 255));
	QtfRichObject object(CreateDrawingObject(dw, Size(200, 100), Size(400, 200)));
	PageRecorder r;
	Print(r, ParseQTF("before " + object + " after&@@image:300&100\x80 unknown"), kPage);
	auto drawings = r.Ops(0, DrawingOp::DRAWING);
	ASSERT_EQ(drawings.size(), 1u);
	EXPECT_EQ(drawings[0].rect.GetSize(), Size(400, 200));
	auto texts = r.Texts(0);
	ASSERT_GE(texts.size(), 3u);
	EXPECT_GE(texts[1].second.left, drawings[0].rect.right); // the text goes on after it
	EXPECT_EQ(drawings[0].rect.bottom, texts[0].second.top + Font(Font::ARIAL, 100).Info().GetAscent());

	PageRecorder empty;
	EXPECT_EQ(Print(empty, ParseQTF(""), kPage), 1); // one empty page
	EXPECT_TRUE(empty.Texts(0).empty());
}

// A document of several pages printed into a PDF: poppler sees the pages, their size
// and the text on the right pages; a page is kept as a picture in the build folder.
TEST(Print, IntoAPdfThatPopplerReads)
{
	String folder = outside_tools::OutputFolder("print");
	String pdf = folder + "/document.pdf";
	PdfDraw w(5100, 6600);
	String qtf = sample::kTopic + "[s0; " + DeQtf("End of the sample.") + "]&" + Numbered(1, 150);
	int pages = Print(w, ParseQTF(qtf), kPage);
	ASSERT_GE(pages, 4);
	ASSERT_TRUE(SaveFile(pdf, w.Finish()));

	auto info = outside_tools::Run({"pdfinfo", pdf});
	ASSERT_EQ(info.exitCode, 0) << info.out;
	std::smatch count;
	ASSERT_TRUE(std::regex_search(info.out, count, std::regex("Pages: +([0-9]+)")));
	EXPECT_EQ(count[1].str(), std::to_string(pages));
	EXPECT_NE(info.out.find("612 x 792 pts"), String::npos) << info.out;

	auto text = [&](int page) {
		return outside_tools::Run({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), "-layout", pdf, "-"}).out;
	};
	String first = text(1);
	EXPECT_NE(first.find("Rich text - a sample topic"), String::npos) << first;
	EXPECT_NE(first.find("second paragraph of the cell"), String::npos);
	EXPECT_NE(first.find("caf\xc3\xa9"), String::npos);
	EXPECT_NE(first.find("\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"), String::npos);
	EXPECT_EQ(first.find("A paragraph on a new page"), String::npos);
	EXPECT_NE(text(2).find("A paragraph on a new page"), String::npos);
	EXPECT_NE(text(pages).find("Paragraph number 150 of a long document."), String::npos);
	EXPECT_EQ(text(pages - 1).find("Paragraph number 150 "), String::npos);

	String png = folder + "/page-1";
	fs::remove(png + ".png");
	auto ppm = outside_tools::Run({"pdftoppm", "-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf, png});
	EXPECT_EQ(ppm.exitCode, 0);
	EXPECT_TRUE(fs::exists(png + ".png"));
}

// A table row taller than a page goes on over the pages that follow, cut between lines.
TEST(Print, ATallRowGoesOnOverSeveralPages)
{
	PageRecorder r;
	String cell;
	for(int i = 1; i <= 300; i++)
		cell += "Line " + std::to_string(i) + "&";
	int pages = Print(r, ParseQTF("{{1:1 " + cell + ":: short}}&after"), kPage);
	ASSERT_GE(pages, 3);
	std::vector<String> seen;
	for(int p = 0; p < pages; p++)
		for(const auto& [text, rect] : r.Texts(p)) {
			seen.push_back(text);
			EXPECT_GE(rect.top, kPage.top);
			EXPECT_LE(rect.bottom, kPage.bottom) << text;
		}
	for(int i = 1; i <= 300; i++)
		EXPECT_EQ(std::count(seen.begin(), seen.end(), "Line " + std::to_string(i)), 1) << i; // each line once
	EXPECT_EQ(std::count(seen.begin(), seen.end(), "short"), 1);
	EXPECT_NE(PageText(r, pages - 1).find("after"), String::npos);
}

// Right-to-left text is drawn from the left in visual order, its characters kept in
// reading order, and Arabic letters in the joined forms that pango shaped them into.
TEST(Print, RightToLeftTextKeepsItsShape)
{
	PageRecorder r;
	Print(r, ParseQTF("abc مرحبا def"), kPage);
	auto runs = r.Ops(0, DrawingOp::GLYPHS);
	ASSERT_GE(runs.size(), 3u);
	EXPECT_EQ(runs.front().glyphs->text, "abc ");
	EXPECT_EQ(runs.back().glyphs->text, "def");
	for(size_t i = 1; i < runs.size(); i++)
		EXPECT_LE(runs[i - 1].rect.right, runs[i].rect.left + 2); // from the left, one after another
	const GlyphRun& arabic = *runs[1].glyphs;
	EXPECT_EQ(arabic.text, "مرحبا");
	EXPECT_TRUE(arabic.rightToLeft);
	// Each letter joins a neighbour, so none is drawn in the form it has alone.
	ASSERT_EQ(arabic.glyphs.size(), 5u);
	for(char16_t letter : u"مرحبا") {
		if(!letter)
			continue;
		std::vector<GlyphRun> alone = ShapeText(WString(1, letter), arabic.font);
		ASSERT_EQ(alone.size(), 1u);
		for(const GlyphRun::Glyph& g : arabic.glyphs)
			EXPECT_NE(g.index, alone[0].glyphs.at(0).index) << int(letter);
	}
}

// A character that no installed face has prints as the missing-glyph box, with its
// width, and stays in the run's text.
TEST(Print, ACharacterNoFaceHasPrintsAsABox)
{
	PageRecorder r;
	Print(r, ParseQTF("[R+100 a\xcd\xb8"
	                  "b]"),
	      kPage); // U+0378, no character at all
	auto runs = r.Ops(0, DrawingOp::GLYPHS);
	String text;
	std::vector<GlyphRun::Glyph> glyphs;
	for(const DrawingOp& op : runs) {
		text += op.glyphs->text;
		glyphs.insert(glyphs.end(), op.glyphs->glyphs.begin(), op.glyphs->glyphs.end());
	}
	EXPECT_EQ(text, "a\xcd\xb8"
	                "b");
	ASSERT_EQ(glyphs.size(), 3u);
	EXPECT_NE(glyphs[0].index, 0u);
	EXPECT_EQ(glyphs[1].index, 0u);
	EXPECT_NE(glyphs[2].index, 0u);
	EXPECT_GT(runs.back().rect.right - runs.front().rect.left, 2 * Font(Font::SERIF, 100).Info().GetWidth('a'));
}

// Lines in scripts that Times New Roman lacks, printed into a PDF: each comes back from
// pdftotext in reading order, in the faces fontconfig fell back to; the page is kept as
// a picture in the build folder.
TEST(Print, EveryScriptPrintsIntoThePdfInReadingOrder)
{
	const char* lines[] = {
		"الكتابة العربية متصلة",   // Arabic: joined, right to left
		"עברית נכתבת מימין לשמאל", // Hebrew: right to left
		"हिन्दी में किताब",           // Devanagari: vowel signs reordered and conjuncts
		"ภาษาไทยไม่มีช่องว่าง",        // Thai: marks stacked on their base
		"繁體中文的說明",          // Chinese, traditional
		"简体中文的说明",          // Chinese, simplified
		"日本語のテキスト",        // Japanese
		"한국어 문서",             // Korean
	};
	String qtf;
	for(const char* line : lines)
		qtf += String("[R+100 Latin words around ") + line + " and after.]&";
	String folder = outside_tools::OutputFolder("print");
	String pdf = folder + "/scripts.pdf";
	PdfDraw w(5100, 6600);
	EXPECT_EQ(Print(w, ParseQTF(qtf), kPage), 1);
	ASSERT_TRUE(SaveFile(pdf, w.Finish()));

	String text = outside_tools::Run({"pdftotext", "-enc", "UTF-8", pdf, "-"}).out;
	for(const char* line : lines) {
		SCOPED_TRACE(line);
		EXPECT_NE(text.find(line), String::npos) << text;
	}
	String fonts = outside_tools::Run({"pdffonts", pdf}).out;
	for(const char* face : {"LiberationSerif", "DejaVuSans", "Lohit-Devanagari", "Garuda", "WenQuanYi"})
		EXPECT_NE(fonts.find(face), String::npos) << face << "\n"
												  << fonts;

	String png = folder + "/scripts";
	fs::remove(png + ".png");
	auto ppm = outside_tools::Run({"pdftoppm", "-png", "-r", "100", "-singlefile", "-H", "400", pdf, png});
	EXPECT_EQ(ppm.exitCode, 0);
	EXPECT_TRUE(fs::exists(png + ".png"));
}
