// Printing into real PDF files: what a reader sees on each page, checked with poppler
// (pdftotext for the words and their boxes, pdftoppm for the ink on the page).
#include "outside_tools.h"

#include <framework/core/FileSystem.h>
#include <framework/draw/Drawing.h>
#include <framework/draw/PdfDraw.h>
#include <framework/richtext/ParseQtf.h>
#include <framework/richtext/Print.h>

#include <gtest/gtest.h>
#include <testing/Cost.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <hb.h>
#include <malloc.h>
#include <map>
#include <regex>

using namespace fw;

// Counts the characters that harfbuzz shapes in this process, for the growth test.
static size_t shapedCharacters = 0;
extern "C" void hb_shape(hb_font_t* font, hb_buffer_t* buffer, const hb_feature_t* features, unsigned count)
{
	using Shape = void (*)(hb_font_t*, hb_buffer_t*, const hb_feature_t*, unsigned);
	static Shape real = reinterpret_cast<Shape>(dlsym(RTLD_NEXT, "hb_shape"));
	shapedCharacters += hb_buffer_get_length(buffer);
	real(font, buffer, features, count);
}

namespace {

const Rect kPage(0, 0, 3968, 6074);
constexpr double kPointsPerDot = 0.12;

struct Word {
	int page = 0; // from 1
	String text;
	double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points
};

// A printed PDF and the words poppler reads in it.
struct Printed {
	String pdf;
	int pages = 0;
	std::vector<Word> words;

	std::vector<Word> Find(const String& text) const
	{
		std::vector<Word> out;
		for(const Word& w : words)
			if(w.text == text)
				out.push_back(w);
		return out;
	}
	// Dark pixels in the word's box between the fractions `from` and `to` of its height,
	// on the page rendered at 72 dpi.
	int Ink(const Word& w, double from, double to) const;
};

Printed PrintPdf(const String& name, const String& qtf)
{
	Printed p;
	p.pdf = outside_tools::OutputFolder("print-pages") + "/" + name + ".pdf";
	PdfDraw draw(5100, 6600);
	p.pages = Print(draw, ParseQTF(qtf), kPage);
	EXPECT_TRUE(SaveFile(p.pdf, draw.Finish()));
	auto bbox = outside_tools::Run({"pdftotext", "-bbox", p.pdf, "-"});
	EXPECT_EQ(bbox.exitCode, 0);
	std::regex token(R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
	int page = 0;
	for(std::sregex_iterator it(bbox.out.begin(), bbox.out.end(), token), end; it != end; ++it) {
		const std::smatch& m = *it;
		if(m[0].str() == "<page ")
			page++;
		else
			p.words.push_back({page, m[5].str(), std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
	}
	// A picture of every page, for a person to look at.
	outside_tools::Run({"pdftoppm", "-png", "-r", "40", p.pdf, outside_tools::OutputFolder("print-pages") + "/" + name});
	return p;
}

int Printed::Ink(const Word& w, double from, double to) const
{
	String base = outside_tools::OutputFolder("print-pages") + "/ink";
	String page = std::to_string(w.page);
	auto r = outside_tools::Run({"pdftoppm", "-gray", "-r", "72", "-f", page, "-l", page, "-singlefile", pdf, base});
	std::ifstream in(base + ".pgm", std::ios::binary);
	String magic;
	int width = 0, height = 0, maxval = 0;
	in >> magic >> width >> height >> maxval;
	in.get();
	std::vector<unsigned char> pixels(size_t(width) * height);
	in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
	if(r.exitCode != 0 || magic != "P5" || !in)
		return -1;
	int dark = 0;
	double h = w.yMax - w.yMin;
	for(int y = std::max(int(w.yMin + h * from), 0); y < std::min(int(w.yMin + h * to), height); y++)
		for(int x = std::max(int(w.xMin), 0); x < std::min(int(w.xMax + 1), width); x++)
			dark += pixels[size_t(y) * width + x] < 128;
	return dark;
}

String Lines(const String& prefix, int count, const String& codes = "")
{
	String cell;
	for(int i = 1; i <= count; i++)
		cell += "[" + codes + " " + prefix + std::to_string(i) + "]" + (i < count ? "&" : "");
	return cell;
}

} // namespace

// A row taller than a page starts under what the page already holds and goes on over
// the next pages, each under the table's repeated header.
TEST(PrintPages, ATallRowStartsOnTheCurrentPageUnderItsHeader)
{
	struct Row {
		String name;
		String header; // the table's header row, or ""
	};
	for(const Row& row : {Row{"tall-row-header", "[* HeadA]:: [* HeadB]:: "}, Row{"tall-row-plain", ""}}) {
		SCOPED_TRACE(row.name);
		String qtf = "[s0; Before the table]&[ {{1:1" + String(row.header.empty() ? "" : "h1;") + " " + row.header +
		             Lines("Line", 250) + ":: short}}&][s0; After]";
		Printed p = PrintPdf(row.name, qtf);
		ASSERT_GE(p.pages, 3);
		ASSERT_EQ(p.Find("Before").size(), 1u);
		ASSERT_EQ(p.Find("Line1").size(), 1u);
		EXPECT_EQ(p.Find("Line1")[0].page, p.Find("Before")[0].page); // the paragraph does not stand alone
		std::map<int, double> firstLine, head;                        // per page: the top of the first line, of the header
		for(int i = 1; i <= 250; i++) {
			std::vector<Word> w = p.Find("Line" + std::to_string(i));
			ASSERT_EQ(w.size(), 1u) << i; // every line once
			EXPECT_LE(w[0].yMax, kPage.bottom * kPointsPerDot) << i;
			if(!firstLine.count(w[0].page))
				firstLine[w[0].page] = w[0].yMin;
		}
		for(const Word& w : p.Find("HeadA"))
			head[w.page] = w.yMax;
		for(const auto& [page, top] : firstLine) {
			if(row.header.empty())
				continue;
			ASSERT_TRUE(head.count(page)) << "no header on page " << page;
			EXPECT_LT(head[page], top);
		}
		if(!row.header.empty()) {
			EXPECT_EQ(head.size(), firstLine.size()); // no page holds the header alone
		}
	}
}

// Two cells whose lines differ in height, in a row cut by page ends: each cell is cut
// at its own line boundary, so every line shows whole on exactly one page. Default lines
// are 112 dots high and lines at +130 are 145, so the two cells' line boundaries do not
// meet at a page end and a cut at one cell's boundary falls inside a line of the other;
// either cell may be the taller one.
TEST(PrintPages, CellsOfARowCutAtTheirOwnLines)
{
	struct Cell {
		String prefix;
		int lines;
		String codes;
	};
	struct Row {
		String name;
		Cell left, right;
	};
	const Row rows[] = {
		{"cells-cut-small-lines-taller", {"left", 260, ""}, {"right", 138, "+130"}},
		{"cells-cut-large-lines-taller", {"left", 160, "+130"}, {"right", 150, ""}},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.name);
		Printed p = PrintPdf(row.name, "{{1:1 " + Lines(row.left.prefix, row.left.lines, row.left.codes) + ":: " +
		                                   Lines(row.right.prefix, row.right.lines, row.right.codes) + "}}");
		ASSERT_GE(p.pages, 3);
		for(const Cell& cell : {row.left, row.right})
			for(int i = 1; i <= cell.lines; i++) {
				String text = cell.prefix + std::to_string(i);
				std::vector<Word> w = p.Find(text);
				ASSERT_EQ(w.size(), 1u) << text;
				EXPECT_LE(w[0].yMax, kPage.bottom * kPointsPerDot) << text;
				// A line cut off at the row's band end keeps its box in the text that
				// poppler reads, but not its ink: the lower part of its letters (above
				// the baseline) must show.
				if(w[0].yMax > kPage.bottom * kPointsPerDot - 40) {
					EXPECT_GT(p.Ink(w[0], 0.55, 0.78), 5) << text << " is not visible whole on page " << w[0].page;
				}
			}
	}
}

// An object larger than the page is scaled down, keeping its aspect, to the page.
TEST(PrintPages, ObjectsLargerThanThePageAreScaledToIt)
{
	DrawingDraw dw(100, 300, true);
	dw.DrawRect(0, 0, 100, 300, Color(0, 0, 255));
	QtfRichObject object(CreateDrawingObject(dw, Size(100, 300), Size(20000, 60000)));
	struct Row {
		String name, qtf;
		int width; // the most room the object has
	};
	const Row rows[] = {
		{"object-in-paragraph", "[s0; " + object + "]&[s0; After]", kPage.Width()},
		{"object-in-cell", "{{1:1 [s0; " + object + "]:: cell}}&[s0; After]", kPage.Width() / 2},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.name);
		Printed p = PrintPdf(row.name, row.qtf);
		EXPECT_LE(p.pages, 2);
		std::vector<Word> after = p.Find("After");
		ASSERT_EQ(after.size(), 1u);

		class Recorder : public DrawingDraw {
		public:
			Recorder() : DrawingDraw(3968, 6074, true) {}
			bool Dots() const override { return true; }
		} r;
		Print(r, ParseQTF(row.qtf), kPage);
		Drawing drawing = r.GetResult();
		std::vector<Rect> drawn;
		for(const DrawingOp& op : drawing.GetOps())
			if(op.kind == DrawingOp::DRAWING)
				drawn.push_back(op.rect);
		ASSERT_EQ(drawn.size(), 1u);
		EXPECT_LE(drawn[0].Height(), kPage.Height());
		EXPECT_LE(drawn[0].Width(), row.width);
		EXPECT_NEAR(double(drawn[0].Height()) / drawn[0].Width(), 3.0, 0.05);
		EXPECT_GE(drawn[0].Height(), kPage.Height() * 3 / 4); // scaled to the page, not below it
	}
}

// An empty paragraph after a table keeps its own format: the same height as the same
// paragraph with text.
TEST(PrintPages, AnEmptyParagraphAfterATableKeepsItsFormat)
{
	Printed empty = PrintPdf("empty-after-table", "[2 {{1 [s0;2 cell]}}&][s0;l96; &][s0; After]");
	Printed text = PrintPdf("text-after-table", "[2 {{1 [s0;2 cell]}}&][s0;l96; x&][s0; After]");
	ASSERT_EQ(empty.Find("After").size(), 1u);
	ASSERT_EQ(text.Find("After").size(), 1u);
	EXPECT_NEAR(empty.Find("After")[0].yMin, text.Find("After")[0].yMin, 0.2);
}

// Lines broken inside words cost in proportion to the text: each paragraph is shaped
// once, however many lines it breaks into.
TEST(PrintPages, BreakingInsideWordsShapesEachCharacterOnce)
{
	auto narrow = [](int n) { return "[l3960; " + String(n, 'y') + "]"; };
	auto nested = [](int n) {
		String columns = "1";
		for(int c = 1; c < 18; c++)
			columns += ":1";
		String inner = "{{" + columns + " " + String(n / 18, 'y');
		for(int c = 1; c < 18; c++)
			inner += ":: " + String(n / 18, 'y');
		return "{{" + columns + " " + inner + "}}:: x}}";
	};
	struct Row {
		const char* name;
		std::function<String(int)> make;
	};
	for(const Row& row : {Row{"narrow paragraph", narrow}, Row{"nested 18-column tables", nested}}) {
		SCOPED_TRACE(row.name);
		std::vector<size_t> work;
		for(int n : {2048, 4096, 8192, 16384}) {
			RichText text = ParseQTF(row.make(n));
			PdfDraw w(5100, 6600);
			shapedCharacters = 0;
			Print(w, text, kPage);
			work.push_back(shapedCharacters);
		}
		for(size_t i = 1; i < work.size(); i++)
			EXPECT_LE(double(work[i]) / double(std::max<size_t>(work[i - 1], 1)), 2.5) << "doubling " << i;
		EXPECT_LE(work.back(), size_t(16384) * 4); // a few shapings of each character at most
	}
}

// Each line of one long word is set from its own glyphs, not by walking the whole
// word's: four times the text costs about four times the processor time (walking the
// word for every line made it 13 to 15 times). Right-to-left words, whose glyphs run
// backwards, keep every letter when broken into lines.
TEST(PrintPages, LinesOfOneLongWordCostTheirOwnLength)
{
	struct Row {
		const char* name;
		String letter;
	};
	for(const Row& row : {Row{"latin", "y"}, Row{"hebrew", "ש"}}) {
		SCOPED_TRACE(row.name);
		auto word = [&](size_t n) {
			String text;
			for(size_t i = 0; i < n; i++)
				text += row.letter;
			return text;
		};
		// Recorded rather than written into a PDF, and with freed memory kept for the
		// next run: the layout's own cost, without the file's or the system's for
		// pages first touched, which vary with the machine's load and what the
		// process did before.
		mallopt(M_MMAP_THRESHOLD, 256 << 20);
		mallopt(M_TRIM_THRESHOLD, 1 << 30);
		double growth = fw::testing::GrowthOverTwoDoublings(
			[&](size_t n) {
				DrawingDraw w(3968, 6074, true);
				Print(w, ParseQTF("[l3960; " + word(n) + "]"), kPage);
			},
			16384);
		EXPECT_LT(growth, 9.0) << "processor time grew " << growth << " times";

		Printed p = PrintPdf(String("long-word-") + row.name, "[l3000; " + word(400) + "]");
		EXPECT_GT(p.words.size(), 10u); // broken into lines
		size_t letters = 0;
		for(const Word& w : p.words)
			for(size_t at = w.text.find(row.letter); at != String::npos; at = w.text.find(row.letter, at + 1))
				letters++;
		EXPECT_EQ(letters, 400u);
	}
}

// An alignment code means the same on paper whatever the script: ">" ends each line at
// the right edge, "<" and no code start it at the left, "=" centres it, as the HTML
// shows them.
TEST(PrintPages, RightToLeftParagraphsAlignAsTheirCodesSay)
{
	enum Edge {
		LEFT,
		CENTRE,
		RIGHT
	};
	struct Row {
		String codes;
		String word;
		Edge edge;
	};
	const Row rows[] = {
		{";>", "שלום", RIGHT},
		{"", "שלום", LEFT},
		{";<", "שלום", LEFT},
		{";=", "שלום", CENTRE},
		{";>", "مرحبا", RIGHT},
		{"", "مرحبا", LEFT},
		{";>", "latin", RIGHT},
		{"", "latin", LEFT},
	};
	String qtf;
	for(const Row& row : rows)
		qtf += "[s0" + row.codes + " " + row.word + "&]";
	Printed p = PrintPdf("right-to-left-align", qtf);
	// poppler reads right-to-left text letter by letter: a line is the words of one top.
	struct Line {
		double xMin, xMax;
		String letters;
	};
	std::map<long, Line> lines;
	for(const Word& w : p.words) {
		auto [it, added] = lines.try_emplace(std::lround(w.yMin), Line{w.xMin, w.xMax, ""});
		it->second.xMin = std::min(it->second.xMin, w.xMin);
		it->second.xMax = std::max(it->second.xMax, w.xMax);
		it->second.letters += w.text;
	}
	ASSERT_EQ(lines.size(), std::size(rows));
	const double width = kPage.Width() * kPointsPerDot;
	auto line = lines.begin();
	for(const Row& row : rows) {
		const Line& l = (line++)->second;
		SCOPED_TRACE(row.codes + " " + row.word);
		EXPECT_EQ(l.letters.size(), row.word.size());
		switch(row.edge) {
		case LEFT: EXPECT_NEAR(l.xMin, 0, 3); break;
		case RIGHT: EXPECT_NEAR(l.xMax, width, 3); break;
		case CENTRE: EXPECT_NEAR((l.xMin + l.xMax) / 2, width / 2, 3); break;
		}
	}
}
