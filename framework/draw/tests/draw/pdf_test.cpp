// PDF documents, read back by poppler's tools and checked by qpdf.
#include <framework/draw/Drawing.h>
#include <framework/draw/ImageDraw.h>
#include <framework/draw/PdfDraw.h>

#include <framework/core/FileSystem.h>
#include <testing/Process.h>
#include <testing/TempFolder.h>

#include "draw_fixture.h"

#include <sstream>

using namespace fw;
using namespace fw::draw_testing;

namespace {

// Every test gets its own TempFolder, and Render writes into it under the same base name on each
// call, so each rendered page replaces the last one.
class PdfTest : public ::testing::Test {
protected:
	// Writes the document and checks its structure with qpdf.
	String Save(const String& pdf, const char* name = "doc.pdf")
	{
		String path = tmp / name;
		EXPECT_TRUE(SaveFile(path, pdf));
		// A failed check is only recorded, not fatal, and the path is still returned, so the
		// poppler tools still run and their output shows up in the failure messages.
		fw::testing::CommandResult qpdf = fw::testing::RunCommand({"qpdf", "--check", path});
		const String& check = qpdf.out;
		EXPECT_EQ(qpdf.exitCode, 0) << check;
		EXPECT_NE(check.find("No syntax or stream encoding errors"), String::npos) << check;
		return path;
	}
	// Page `page` rendered at `dpi`, as an image.
	Image Render(const String& path, int page, int dpi)
	{
		String base = tmp / "page";
		String p = std::to_string(page);
		// With -singlefile, pdftoppm writes base.png without a page-number suffix, and giving the
		// same page to -f and -l renders just that page.
		fw::testing::RunCommand({"pdftoppm", "-png", "-singlefile", "-r", std::to_string(dpi), "-f", p, "-l", p, path, base});
		return DecodePng(LoadFile(base + ".png"));
	}
	fw::testing::TempFolder tmp;
};

// Cells where x + y is odd are green, so cell (0, 0) is white and cell (1, 0) is green.
Image Checker()
{
	ImageBuffer b(8, 8);
	for(int y = 0; y < 8; y++)
		for(int x = 0; x < 8; x++)
			b[y][x] = (x + y) & 1 ? Rgb(0, 160, 0) : Rgb(255, 255, 255);
	return Image(std::move(b));
}

// What a poppler tool writes to its standard output.
String Tool(const std::vector<String>& args)
{
	return fw::testing::RunCommand(args, 60000).out;
}

// Alpha is ignored, and the default tolerance of 40 per channel absorbs antialiasing and colour
// conversion in the renderer.
bool Near(RGBA a, RGBA b, int tolerance = 40)
{
	return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

} // namespace

TEST_F(PdfTest, ADocumentWithoutPagesHoldsOneEmptyLetterPage)
{
	// At 600 dots to the inch, 5100 x 6600 dots is 8.5 x 11 inches, which is 612 x 792 points, the
	// letter size that pdfinfo is expected to report.
	PdfDraw pdf(5100, 6600);
	String file = pdf.Finish();
	EXPECT_EQ(file.compare(0, 5, "%PDF-"), 0);
	// After the end nothing more is drawn and the file stays as it was.
	pdf.DrawRect(0, 0, 100, 100, Color(0, 0, 0));
	pdf.DrawText(0, 0, "late", Font(Font::SERIF, 100), Color(0, 0, 0));
	pdf.StartPage();
	// A second Finish returns the same bytes, and the page count stays at the one empty page.
	EXPECT_EQ(pdf.Finish(), file);
	EXPECT_EQ(pdf.GetPageCount(), 1);
	String info = Tool({"pdfinfo", Save(file)});
	EXPECT_NE(info.find("Pages:           1"), String::npos) << info;
	EXPECT_NE(info.find("Page size:       612 x 792 pts (letter)"), String::npos) << info;
}

TEST_F(PdfTest, TextStaysTextInEmbeddedFacesOnEachPage)
{
	PdfDraw pdf(5100, 6600);
	EXPECT_TRUE(pdf.Dots());
	pdf.StartPage();
	pdf.DrawText(600, 600, "Serif words here", Font(Font::SERIF, 100), Color(0, 0, 0));
	pdf.DrawText(600, 900, "Bold sans", Font(Font::SANSSERIF, 100).Bold(), Color(0, 0, 128));
	pdf.EndPage();
	pdf.StartPage();
	pdf.DrawText(600, 600, u"Mono \u00e9t\u00e9 \u221a\u2211", Font(Font::MONOSPACE, 83).Italic(), Color(0, 0, 0));
	pdf.EndPage();
	// Drawing with no page open starts a third one.
	pdf.DrawText(600, 600, "Third page", Font(Font::SERIF, 83).Underline(), Color(0, 0, 0));
	EXPECT_EQ(pdf.GetPageCount(), 3);
	String path = Save(pdf.Finish());

	String info = Tool({"pdfinfo", path});
	EXPECT_NE(info.find("Pages:           3"), String::npos) << info;
	String fonts = Tool({"pdffonts", path});
	for(const char* face : {"LiberationSerif", "LiberationSans-Bold", "LiberationMono-Italic"}) {
		size_t at = fonts.find(face);
		ASSERT_NE(at, String::npos) << face << "\n"
									<< fonts;
		String line = fonts.substr(at, fonts.find('\n', at) - at);
		// In pdffonts' table, the word " yes " on the face's line is taken as the mark that the
		// face is embedded.
		EXPECT_NE(line.find(" yes "), String::npos) << "not embedded: " << line;
	}
	struct Row {
		int page;
		const char* text;
	};
	const Row rows[] = {
		{1, "Serif words here"},
		{1, "Bold sans"},
		{2, "Mono \u00e9t\u00e9 \u221a\u2211"},
		{3, "Third page"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.text);
		String p = std::to_string(row.page);
		String text = Tool({"pdftotext", "-enc", "UTF-8", "-f", p, "-l", p, path, "-"});
		EXPECT_NE(text.find(row.text), String::npos) << text;
	}
}

TEST_F(PdfTest, EveryOperationLandsWhereItWasDrawn)
{
	// At 60 dpi one pixel is 10 dots.
	PdfDraw pdf(5100, 6600);
	pdf.DrawRect(600, 600, 600, 600, Color(255, 0, 0));
	pdf.DrawLine(600, 1500, 2400, 1500, 40, Color(0, 0, 255));
	pdf.DrawImage(1500, 600, 800, 800, Checker());
	pdf.DrawImage(2500, 600, 400, 400, Checker(), Color(255, 128, 0));
	pdf.DrawEllipse(Rect(600, 2000, 1800, 2600), Color(0, 200, 200), 20, Color(0, 0, 0));
	// A quarter arc from the right-most point up to the top-most.
	pdf.DrawArc(Rect(3000, 2000, 4000, 3000), Point(4000, 2500), Point(3500, 2000), 40, Color(160, 0, 160));
	pdf.Clipoff(Rect(600, 3000, 1200, 3600));
	// Clipoff moves the origin to (600, 3000), so this rectangle covers 500..2500 on x and
	// 2900..4900 on y, and the clip cuts it to pixels 60..120 by 300..360.
	pdf.DrawRect(-100, -100, 2000, 2000, Color(0, 128, 0)); // clipped to 600 x 600
	pdf.End();
	DrawingDraw dd(100, 50);
	dd.DrawRect(0, 0, 50, 50, Color(64, 64, 64));
	// The 50 x 50 grey square becomes 500 x 250 dots, pixels 300..350 by 350..375, so x = 360 lies
	// inside the drawing's rectangle but outside the grey.
	pdf.DrawDrawing(3000, 3500, 1000, 250, dd); // stretched 10 x, 5 x
	String path = Save(pdf.Finish());

	Image page = Render(path, 1, 60);
	// 5100 / 10 by 6600 / 10 pixels.
	ASSERT_EQ(page.GetSize(), Size(510, 660));
	SaveForLook(page, "pdf_operations");
	struct Probe {
		int x, y;
		RGBA expected;
		const char* what;
	};
	const Probe probes[] = {
		{90, 90, Rgb(255, 0, 0), "rectangle"},
		{125, 90, Rgb(255, 255, 255), "beyond the rectangle"},
		{150, 150, Rgb(0, 0, 255), "thick line"},
		{150, 155, Rgb(255, 255, 255), "beyond the line"},
		{155, 65, Rgb(255, 255, 255), "image's first cell (white)"},
		{165, 65, Rgb(0, 160, 0), "image's second cell (green)"},
		{255, 65, Rgb(255, 128, 0), "mask's opaque cell"},
		{120, 230, Rgb(0, 200, 200), "ellipse inside"},
		{62, 202, Rgb(255, 255, 255), "corner outside the ellipse"},
		{400, 246, Rgb(160, 0, 160), "arc at its start"},
		{386, 215, Rgb(160, 0, 160), "arc half way"},
		{300, 250, Rgb(255, 255, 255), "left side, not part of the arc"},
		{350, 300, Rgb(255, 255, 255), "bottom, not part of the arc"},
		{90, 330, Rgb(0, 128, 0), "inside the clip"},
		{130, 330, Rgb(255, 255, 255), "outside the clip"},
		{320, 360, Rgb(64, 64, 64), "stretched drawing"},
		{360, 360, Rgb(255, 255, 255), "beyond the stretched drawing's rectangle"},
	};
	for(const Probe& p : probes)
		EXPECT_TRUE(Near(page.Pixel(p.x, p.y), p.expected)) << p.what;

	// An image drawn on two pages is embedded once.
	PdfDraw twice(5100, 6600);
	Image img = Checker();
	twice.DrawImage(0, 0, 800, 800, img);
	// Only the first and third uses are expected to share an object; the second use and the
	// separately built Checker() each get an object of their own.
	twice.DrawImage(1000, 0, 400, 400, img); // a second use on one page: a copy
	twice.EndPage();
	twice.DrawImage(0, 0, 800, 800, img);
	twice.DrawImage(2000, 0, 400, 400, Checker());
	String list = Tool({"pdfimages", "-list", Save(twice.Finish(), "twice.pdf")});
	// After a header of two lines, one line per use; the object number is column 11.
	std::vector<String> objects;
	std::istringstream lines(list);
	String line;
	for(int n = 0; std::getline(lines, line); n++)
		if(n >= 2) {
			std::istringstream words(line);
			String word;
			// After the loop, word holds the eleventh field; on a line with fewer fields it keeps
			// the last field that was read.
			for(int i = 0; i < 11 && words >> word; i++) {}
			objects.push_back(word);
		}
	ASSERT_EQ(objects.size(), 4u) << list;
	EXPECT_EQ(objects[0], objects[2]) << list;
	EXPECT_NE(objects[0], objects[1]) << list;
	EXPECT_NE(objects[0], objects[3]) << list;
}

TEST_F(PdfTest, AnImagePaintedThroughCairoIsThePageRenderedAtThatSize)
{
	// The same calls on an image and on a page of 600 x 600 dots rendered at 600 dpi
	// give nearly the same pixels.
	auto paint = [](Draw& w) {
		w.DrawRect(0, 0, 600, 600, White());
		w.DrawRect(100, 100, 200, 100, Color(200, 0, 0));
		w.DrawEllipse(Rect(300, 300, 500, 500), Color(0, 0, 200));
	};
	ImageDraw img(600, 600);
	paint(img);
	PdfDraw pdf(600, 600);
	paint(pdf);
	// 600 dots at 600 dpi give a 600 x 600 page, the same size as the image.
	Image page = Render(Save(pdf.Finish()), 1, 600);
	Image painted = img;
	ASSERT_EQ(page.GetSize(), painted.GetSize());
	int differ = 0;
	for(int y = 0; y < 600; y++)
		for(int x = 0; x < 600; x++)
			differ += !Near(page[y][x], painted[y][x], 60);
	// Fewer than 600 of the 360000 pixels may differ by more than 60, which leaves room for
	// antialiased edges only.
	EXPECT_LT(differ, 600) << "pixels that differ";
}
