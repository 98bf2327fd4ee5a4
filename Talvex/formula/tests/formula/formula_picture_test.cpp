// A handful of formulas painted into PNG files in the build folder
// (formula-pictures/NAME.png), for a person to look at, and one on a PDF page.
#include <Talvex/formula/FormulaRenderer.h>

#include "drawing_reader.h"

#include <framework/core/FileSystem.h>
#include <framework/draw/ImageDraw.h>
#include <framework/draw/PdfDraw.h>
#include <framework/draw/Png.h>
#include <testing/BuildPaths.h>
#include <testing/Process.h>

#include <cstdlib>
#include <sstream>

using namespace talvex;
using namespace formula_testing;

TEST(FormulaPicture, WritesPngFiles)
{
	struct Row {
		const char* name;
		String formula;
		int scale = 3; // image pixels per drawing unit: the element rasters' own resolution
	};
	String longSum = "1"; // as wide as a PNG can be at one pixel per unit
	for(int i = 0; i < 150; i++)
		longSum += "+1";
	const Row rows[] = {
		{"fraction", "(a+b)/(c-d) = a/b/c"},
		{"power", "x^2 + y^(n+1) = E*c^2"},
		{"integral", "integral(x^2, 0, 1) = 1/3"},
		{"summation", "summation(a_i*x^i, i=0, n)"},
		{"root", "x = (b + sqrt(b^2 - 4*a*c))/(2*a)"},
		{"cos", "cos(alpha + beta) = cos(alpha)*cos(beta) - SIGMA_k"},
		{"greek", "alpha+BETA+Gamma+theta+THETA+epsilon+omega+pine"},
		{"subscripts", "x_i + x_i_j + a_b_c_d"},
		{"error", "integral(f,0)"},
		{"long", longSum, 1},
	};
	String folder = fw::testing::BuildPath("formula-pictures");
	fw::DirectoryCreate(folder);
	for(const Row& r : rows) {
		SCOPED_TRACE(r.name);
		const int scale = r.scale;
		Drawing d = RenderFormula(r.formula);
		Size sz = d.GetSize();
		fw::ImageDraw image(sz.cx * scale, sz.cy * scale);
		image.DrawRect(0, 0, sz.cx * scale, sz.cy * scale, fw::Color(255, 255, 255));
		image.DrawDrawing(0, 0, sz.cx * scale, sz.cy * scale, d);
		fw::Image picture = image;
		String path = folder + "/" + r.name + ".png";
		ASSERT_TRUE(fw::SaveFile(path, fw::EncodePng(picture)));
		fw::Image back = fw::DecodePng(fw::LoadFile(path));
		EXPECT_EQ(back.GetSize(), picture.GetSize());
		int ink = 0;
		for(int y = 0; y < back.GetHeight(); y++)
			for(int x = 0; x < back.GetWidth(); x++)
				ink += back[y][x].r < 128;
		EXPECT_GT(ink, 100);
	}
}

// The number of text elements in the drawing tree, and of the strips of ink past
// their boxes (an image each).
std::pair<int, int> Elements(const Drawing& d)
{
	if(IsElement(d))
		return {1, int(d.GetOps().size()) - 1};
	std::pair<int, int> n;
	for(const DrawingOp& op : d.GetOps())
		if(op.kind == DrawingOp::DRAWING) {
			auto [elements, strips] = Elements(op.drawing);
			n.first += elements;
			n.second += strips;
		}
	return n;
}

TEST(FormulaPicture, ReplaysIntoAPdfPage)
{
	// each text element of the formula is one image on the page, and each strip of
	// ink past an element's box (the sign's, at least) one more
	Drawing d = RenderFormula("integral(x^2,0,1)");
	auto [elements, strips] = Elements(d);
	EXPECT_EQ(elements, 6); // the sign, x, the empty subscript, 2, 0 and 1
	EXPECT_GE(strips, 1);
	Size sz = d.GetSize();
	fw::PdfDraw pdf(5100, 6600);
	pdf.DrawDrawing(600, 600, sz.cx * 4, sz.cy * 4, d);
	String path = fw::testing::BuildPath("formula-pictures/integral.pdf");
	fw::DirectoryCreate(fw::testing::BuildPath("formula-pictures"));
	ASSERT_TRUE(fw::SaveFile(path, pdf.Finish()));

	fw::testing::CommandResult info = fw::testing::RunCommand({"pdfinfo", path}, 60000);
	ASSERT_EQ(info.exitCode, 0) << info.out;
	size_t pages = info.out.find("Pages:");
	ASSERT_NE(pages, String::npos) << info.out;
	EXPECT_EQ(std::atoi(info.out.c_str() + pages + 6), 1);
	fw::testing::CommandResult images = fw::testing::RunCommand({"pdfimages", "-list", path}, 60000);
	ASSERT_EQ(images.exitCode, 0) << images.out;
	int listed = 0; // the rows of page 1 below the two header lines, one per image drawn
	std::istringstream rows(images.out);
	for(std::string row; std::getline(rows, row);) {
		std::istringstream fields(row);
		int page = 0, number = 0;
		std::string type;
		fields >> page >> number >> type;
		listed += page == 1 && type == "image"; // not the soft masks of the ink layers
	}
	EXPECT_EQ(listed, elements + strips) << images.out;
}
