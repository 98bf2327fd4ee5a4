// Text in scripts the face lacks or that need shaping: fontconfig's fallback faces,
// pango's shaping, and the text kept readable in a PDF.
#include <framework/draw/Drawing.h>
#include <framework/draw/ImageDraw.h>
#include <framework/draw/PdfDraw.h>
#include <framework/draw/TextShaping.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Utf.h>
#include <testing/Cost.h>
#include <testing/Process.h>
#include <testing/TempFolder.h>

#include "draw_fixture.h"

#include <malloc.h>

using namespace fw;
using namespace fw::draw_testing;

namespace {

const Font kSerif(Font::SERIF, 100); // "Times New Roman", which has none of these scripts

struct Script {
	const char* name;
	const char* text;
	const char* face; // the face fontconfig falls back to (its PDF name)
};
const Script kScripts[] = {
	{"Arabic", "مرحبا بالعالم", "DejaVuSans"},
	{"Hebrew", "שלום עולם", "DejaVuSans"},
	{"Devanagari", "नमस्ते दुनिया",
     "Lohit-Devanagari"},
	{"Thai", "สวัสดีชาวโลก", "Garuda"},
	{"Chinese", "你好，世界", "WenQuanYi"},
	{"Japanese", "こんにちは世界", "WenQuanYi"},
	{"Korean", "안녕하세요", "WenQuanYi"},
};

String Tool(const std::vector<String>& args) { return fw::testing::RunCommand(args, 60000).out; }

// The glyphs of all runs of the text.
size_t GlyphCount(const std::vector<GlyphRun>& runs)
{
	size_t n = 0;
	for(const GlyphRun& r : runs)
		n += r.glyphs.size();
	return n;
}

} // namespace

// Each script printed in a Latin face comes out of pdftotext in reading order, in the
// face fontconfig fell back to, embedded; the page, rendered, has ink on every line.
TEST(TextShaping, EveryScriptIsDrawnInAFallbackFaceAndReadsBackFromThePdf)
{
	fw::testing::TempFolder tmp;
	PdfDraw pdf(5100, 6600);
	int y = 300;
	for(const Script& s : kScripts) {
		pdf.DrawText(300, y, String("Latin ") + s.text + " end", kSerif, Color(0, 0, 0));
		y += 300;
	}
	String path = tmp / "scripts.pdf";
	ASSERT_TRUE(SaveFile(path, pdf.Finish()));

	String text = Tool({"pdftotext", "-enc", "UTF-8", path, "-"});
	String fonts = Tool({"pdffonts", path});
	for(const Script& s : kScripts) {
		SCOPED_TRACE(s.name);
		EXPECT_NE(text.find(s.text), String::npos) << text;
		EXPECT_NE(fonts.find(s.face), String::npos) << fonts;
	}

	String png = tmp / "scripts";
	fw::testing::RunCommand({"pdftoppm", "-png", "-singlefile", "-r", "60", path, png});
	Image page = DecodePng(LoadFile(png + ".png"));
	ASSERT_FALSE(page.IsEmpty());
	SaveForLook(page, "text-shaping-scripts");
	// 60 dpi: a line is 30 pixels, the text starts 30 pixels in; "Latin " is about 25.
	for(size_t i = 0; i < std::size(kScripts); i++) {
		SCOPED_TRACE(kScripts[i].name);
		int top = 30 + int(i) * 30;
		ImageBuffer band(60, 12);
		for(int row = 0; row < 12; row++)
			for(int x = 0; x < 60; x++)
				band[row][x] = page[top + row][60 + x];
		EXPECT_NE(InkBox(Image(std::move(band)), Rgb(255, 255, 255)), Rect());
	}
}

// Shaping, not just fallback: Arabic letters take their joined forms and run right
// to left, a Devanagari vowel sign drawn before its consonant stays one cluster with
// it, and Thai marks sit on their base.
TEST(TextShaping, ComplexScriptsAreShapedIntoClusters)
{
	// "ب" alone and in "ببب": the joined forms are other glyphs than the lone letter.
	std::vector<GlyphRun> lone = ShapeText(u"\u0628", kSerif);
	std::vector<GlyphRun> joined = ShapeText(u"\u0628\u0628\u0628", kSerif);
	ASSERT_EQ(lone.size(), 1u);
	ASSERT_EQ(joined.size(), 1u);
	EXPECT_TRUE(joined[0].rightToLeft);
	EXPECT_EQ(joined[0].text, "ببب");
	ASSERT_EQ(joined[0].glyphs.size(), 3u);
	for(const GlyphRun::Glyph& g : joined[0].glyphs)
		EXPECT_NE(g.index, lone[0].glyphs[0].index);
	EXPECT_TRUE(joined[0].HasTextMap());

	// "कि": the vowel sign I is written after the consonant and drawn before it.
	std::vector<GlyphRun> ki = ShapeText(u"\u0915\u093F", kSerif);
	ASSERT_EQ(ki.size(), 1u);
	ASSERT_EQ(ki[0].clusters.size(), 1u);
	EXPECT_EQ(ki[0].clusters[0].bytes, 6);
	EXPECT_EQ(ki[0].clusters[0].glyphs, 2);

	// "กี่": two marks stacked on the base add no advance, and read as one with it.
	std::vector<GlyphRun> base = ShapeText(u"\u0E01", kSerif);
	std::vector<GlyphRun> thai = ShapeText(u"\u0E01\u0E35\u0E48", kSerif);
	ASSERT_EQ(thai.size(), 1u);
	ASSERT_EQ(base.size(), 1u);
	EXPECT_EQ(thai[0].glyphs.size(), 3u);
	EXPECT_EQ(thai[0].width, base[0].width);
	ASSERT_EQ(thai[0].clusters.size(), 1u);
	EXPECT_EQ(thai[0].clusters[0].glyphs, 3);
}

// In every style each script finds a face that has it: where the family's bold or
// italic file lacks the script (DejaVu Sans Oblique has no Arabic), the glyphs come
// from the file pango took, never as boxes.
TEST(TextShaping, EveryStyleOfEveryScriptFindsItsGlyphs)
{
	for(const Script& s : kScripts)
		for(bool bold : {false, true})
			for(bool italic : {false, true}) {
				SCOPED_TRACE(String(s.name) + (bold ? " bold" : "") + (italic ? " italic" : ""));
				Font font = kSerif;
				font.Bold(bold).Italic(italic);
				for(const GlyphRun& run : ShapeText(ToUtf16(s.text), font)) {
					for(const GlyphRun::Glyph& g : run.glyphs)
						EXPECT_NE(g.index, 0u) << run.text;
					WString chars = ToUtf16(run.text);
					for(char16_t c : chars)
						EXPECT_TRUE(c == ' ' || run.font.Info().HasChar(c)) << run.font.Info().GetFileName() << " " << int(c);
				}
			}
}

// Latin text the face has keeps the face's integer advances; mixed with another script
// the runs still follow one another, and dx sets each cluster's advance.
TEST(TextShaping, RunsFollowOneAnotherAndTakeTheAdvancesGiven)
{
	FontInfo fi = kSerif.Info();
	std::vector<GlyphRun> latin = ShapeText(u"Wax", kSerif);
	ASSERT_EQ(latin.size(), 1u);
	EXPECT_EQ(latin[0].width, fi.GetTextWidth(u"Wax"));
	EXPECT_EQ(latin[0].glyphs[1].x, fi.GetWidth('W'));

	WString mixed = u"ab \u05E9\u05DC\u05D5\u05DD \u4F60\u597D";
	std::vector<GlyphRun> runs = ShapeText(mixed, kSerif);
	ASSERT_GE(runs.size(), 3u);
	String all;
	for(const GlyphRun& r : runs)
		all += r.text;
	EXPECT_EQ(all.size(), ToUtf8(mixed).size()); // every character belongs to a run

	std::vector<int> dx(mixed.size(), 40);
	std::vector<GlyphRun> fixed = ShapeText(mixed, kSerif, dx.data());
	int width = 0;
	for(const GlyphRun& r : fixed)
		width += r.width;
	EXPECT_EQ(width, 40 * int(mixed.size()));
	EXPECT_EQ(GlyphCount(fixed), GlyphCount(runs));
}

// A character no installed face has is drawn as the missing-glyph box, never left out.
TEST(TextShaping, ACharacterNoFaceHasIsDrawnAsABox)
{
	const WString unassigned = u"\u0378"; // no character at all
	std::vector<GlyphRun> runs = ShapeText(unassigned, kSerif);
	ASSERT_EQ(GlyphCount(runs), 1u);
	EXPECT_EQ(runs[0].glyphs[0].index, 0u);
	EXPECT_GT(runs[0].width, 0);

	ImageDraw w(100, 60);
	w.DrawRect(0, 0, 100, 60, White());
	w.DrawText(10, 5, unassigned, Font(Font::SERIF, 40), Color(0, 0, 0));
	Rect ink = InkBox(w, Rgb(255, 255, 255));
	SaveForLook(w, "text-shaping-box");
	EXPECT_GT(ink.Width(), 5);
	EXPECT_GT(ink.Height(), 10);
}

// A recorded run replays as drawn, and scaled with its drawing.
TEST(TextShaping, GlyphRunsAreRecordedAndReplayed)
{
	std::vector<GlyphRun> runs = ShapeText(u"\u0645\u0631\u062D\u0628\u0627", Font(Font::SERIF, 30));
	ASSERT_EQ(runs.size(), 1u);
	DrawingDraw dd(200, 60);
	dd.DrawGlyphs(20, 40, runs[0], Color(0, 0, 0));
	Drawing d = dd;
	ASSERT_EQ(d.GetOps().size(), 1u);
	const DrawingOp& op = d.GetOps()[0];
	EXPECT_EQ(op.kind, DrawingOp::GLYPHS);
	EXPECT_EQ(op.start, Point(20, 40));
	EXPECT_EQ(op.rect.Width(), runs[0].width);

	auto paint = [](auto draw, Size sz) {
		ImageDraw w(sz);
		w.DrawRect(0, 0, sz.cx, sz.cy, White());
		draw(w);
		return Image(w);
	};
	Image direct = paint([&](Draw& w) { w.DrawGlyphs(20, 40, runs[0], Color(0, 0, 0)); }, Size(200, 60));
	Image replayed = paint([&](Draw& w) { d.Paint(w); }, Size(200, 60));
	EXPECT_TRUE(direct == replayed);
	Rect full = InkBox(direct, Rgb(255, 255, 255));
	Image half = paint([&](Draw& w) { w.DrawDrawing(0, 0, 100, 30, d); }, Size(100, 30));
	Rect small = InkBox(half, Rgb(255, 255, 255));
	EXPECT_NEAR(small.Width(), full.Width() / 2, 3);
	EXPECT_NEAR(small.left, full.left / 2, 2);
}

// One letter carrying thousands of marks costs its own length: pango shapes a cluster
// at the square of its length, and such a run is shaped 30 marks at a time (where
// Unicode's stream-safe format would cut it). Every character is still drawn and
// read, and the pieces follow the text's direction.
TEST(TextShaping, ALongRunOfMarksCostsItsOwnLength)
{
	const Font font(Font::STDFONT, 20);
	auto marked = [](const char* before, const char* mark, size_t n, const char* after) {
		String text = before;
		for(size_t i = 0; i < n; i++)
			text += mark;
		return ToUtf16(text + after);
	};
	// Freed memory kept for the next run: the shaping's own cost, not the system's for
	// pages first touched.
	mallopt(M_MMAP_THRESHOLD, 256 << 20);
	mallopt(M_TRIM_THRESHOLD, 1 << 30);
	double growth = fw::testing::GrowthOverTwoDoublings(
		[&](size_t n) { EXPECT_FALSE(ShapeText(marked("a", "\u0301", n, ""), font).empty()); }, 8000);
	EXPECT_LT(growth, 6.25) << "processor time grew " << growth << " times";

	struct Row {
		const char* what;
		const char* letter;
		const char* mark;
		const char* after;
		bool rightToLeft;
	} rows[] = {
		{"Latin", "a", "\u0301", "bc", false},
		{"Hebrew", "\u05E9", "\u05B8", "\u05DC\u05D5\u05DD", true},
	};
	for(const Row& row : rows) {
		int widthOfThirty = 0;
		for(size_t n : {30, 100}) {
			SCOPED_TRACE(String(row.what) + " " + std::to_string(n));
			WString text = marked(row.letter, row.mark, n, row.after);
			std::vector<GlyphRun> runs = ShapeText(text, font);
			ASSERT_FALSE(runs.empty());
			// From the left: the text's start in a left-to-right text, its end in a
			// right-to-left one.
			const String& left = runs.front().text;
			const String& right = runs.back().text;
			const String& start = row.rightToLeft ? right : left;
			const String& end = row.rightToLeft ? left : right;
			EXPECT_EQ(start.substr(0, strlen(row.letter)), row.letter);
			EXPECT_EQ(end.substr(end.size() - strlen(row.after)), row.after);
			size_t bytes = 0;
			int width = 0;
			int largest = 0; // cluster, in bytes: the letter and its first 30 marks
			for(const GlyphRun& run : runs) {
				EXPECT_TRUE(run.HasTextMap());
				EXPECT_EQ(run.rightToLeft, row.rightToLeft);
				bytes += run.text.size();
				width += run.width;
				for(const GlyphRun::Cluster& c : run.clusters)
					largest = std::max(largest, c.bytes);
			}
			EXPECT_EQ(bytes, ToUtf8(text).size());
			EXPECT_EQ(largest, int(strlen(row.letter) + 30 * strlen(row.mark)));
			// No dotted circle for a piece that starts with a mark: at most one glyph a
			// character (a letter and its first mark may make one).
			EXPECT_LE(GlyphCount(runs), text.size());
			EXPECT_GE(GlyphCount(runs), text.size() - 1);
			// The marks, in pieces or not, add no advance.
			if(n == 30)
				widthOfThirty = width;
			EXPECT_EQ(width, widthOfThirty);
		}
	}
}
