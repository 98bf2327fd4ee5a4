// Formulas painted into images, read back from PNG files: their glyphs whole past
// their elements' boxes, and their pixels those of the elements' own rasters wherever
// an element is shown at half its raster's resolution or more.
#include <Talvex/formula/FormulaRenderer.h>

#include "drawing_reader.h"

#include <framework/core/FileSystem.h>
#include <framework/draw/ImageDraw.h>
#include <framework/draw/Png.h>
#include <testing/BuildPaths.h>

#include <cstdlib>

using namespace talvex;
using namespace formula_testing;

namespace {

// The drawing painted at `scale` pixels per unit with `margin` units of white around
// it, written to formula-pictures/NAME.png and read back.
fw::Image PaintedPng(const String& name, const Drawing& d, int scale, int margin = 0)
{
	Size sz = d.GetSize();
	fw::ImageDraw image((sz.cx + 2 * margin) * scale, (sz.cy + 2 * margin) * scale);
	image.DrawRect(0, 0, image.GetSize().cx, image.GetSize().cy, fw::Color(255, 255, 255));
	image.DrawDrawing(margin * scale, margin * scale, sz.cx * scale, sz.cy * scale, d);
	String folder = fw::testing::BuildPath("formula-pictures");
	fw::DirectoryCreate(folder);
	String path = folder + "/" + name + ".png";
	EXPECT_TRUE(fw::SaveFile(path, fw::EncodePng(image)));
	return fw::DecodePng(fw::LoadFile(path));
}

// The first and one past the last row holding ink; (0, 0) for none.
std::pair<int, int> InkRows(const fw::Image& image)
{
	int first = -1, last = -1;
	for(int y = 0; y < image.GetHeight(); y++)
		for(int x = 0; x < image.GetWidth(); x++)
			if(image[y][x].r < 128) {
				if(first < 0)
					first = y;
				last = y;
				break;
			}
	return first < 0 ? std::pair(0, 0) : std::pair(first, last + 1);
}

// The rows of ink of `text` drawn by the font alone at an em of `em` pixels.
std::pair<int, int> FaceInkRows(const fw::WString& text, int em)
{
	fw::Font font = fw::Font().Face(1).Height(em).Italic();
	fw::ImageDraw image(4 * em, 3 * em);
	image.DrawRect(0, 0, 4 * em, 3 * em, fw::Color(255, 255, 255));
	image.DrawText(em, em, text, font, fw::Color(0, 0, 0));
	auto [first, last] = InkRows(image);
	return {first - em, last - em};
}

// The drawing with every element's raster made now at its own resolution and held:
// what every replay painted before rasters were made at the size they are shown.
Drawing Held(const Drawing& d)
{
	fw::DrawingDraw out(d.GetSize(), true);
	for(const DrawingOp& op : d.GetOps()) {
		const Rect& r = op.rect;
		if(op.kind == DrawingOp::IMAGE)
			out.DrawImage(r.left, r.top, r.Width(), r.Height(), op.GetImage());
		else if(op.kind == DrawingOp::DRAWING)
			out.DrawDrawing(r.left, r.top, r.Width(), r.Height(), Held(op.drawing));
		else if(op.kind == DrawingOp::LINE)
			out.DrawLine(r.left, r.top, r.right, r.bottom, op.width, op.color);
		else
			ADD_FAILURE() << "operation " << int(op.kind);
	}
	return out;
}

} // namespace

TEST(FormulaPainting, DescendersAndBracketsAreWhole)
{
	struct Row {
		const char* name;
		const char* formula;
		const char16_t* tallest; // the glyph whose ink the picture's ink spans
	};
	const Row rows[] = {
		{"g", "g", u"g"},
		{"y", "y", u"y"},
		{"brackets", "(x)", u"("}, // the brackets' elements placed in a composition
	};
	for(const Row& r : rows)
		for(int scale : {3, 1}) { // the rasters' own resolution, and a third of it
			SCOPED_TRACE(String(r.name) + " at " + std::to_string(scale));
			Drawing d = RenderFormula(r.formula);
			Size sz = d.GetSize();
			const int margin = 40;
			fw::Image picture = PaintedPng(String("whole-") + r.name + "-" + std::to_string(scale), d, scale, margin);
			auto [top, bottom] = InkRows(picture);
			int boxBottom = (margin + sz.cy) * scale;
			EXPECT_GT(bottom, boxBottom + 5 * scale) << "no ink below the formula's box";
			// The glyph's ink as tall as the face draws it at the size it is shown:
			// an element's em is its height, 133 units.
			auto [faceTop, faceBottom] = FaceInkRows(r.tallest, 133 * scale);
			EXPECT_NEAR(bottom - top, faceBottom - faceTop, 2 + scale) << top << ".." << bottom;
		}
}

TEST(FormulaPainting, ElementsShownAtTheirOwnResolutionKeepTheirPixels)
{
	const char* formulas[] = {
		"(a+b)/(c-d) = a/b/c",
		"x^2 + y^(n+1) = E*c^2",
		"integral(x^2, 0, 1) = 1/3",
		"summation(a_i*x^i, i=0, n)",
		"x = (b + sqrt(b^2 - 4*a*c))/(2*a)",
		"cos(alpha + beta) = cos(alpha)*cos(beta) - SIGMA_k",
		"alpha+BETA+Gamma+theta+THETA+epsilon+omega+pine",
		"integral(f,0)",
	};
	for(const char* formula : formulas) {
		SCOPED_TRACE(formula);
		Drawing d = RenderFormula(formula);
		// every element and script shown at more than half its raster's resolution
		EXPECT_TRUE(PaintedPng("kept", d, 3) == PaintedPng("held", Held(d), 3));
	}
}

// Whether the pixel (x, y) of `a` is within half the range of a pixel of `b`
// at most one pixel away: glyphs painted at the size they are shown sit on whole
// pixels, up to half a pixel from where a reduced raster puts them.
bool NearPixel(const fw::Image& a, const fw::Image& b, int x, int y)
{
	for(int dy = -1; dy <= 1; dy++)
		for(int dx = -1; dx <= 1; dx++) {
			int nx = x + dx, ny = y + dy;
			if(nx >= 0 && ny >= 0 && nx < b.GetWidth() && ny < b.GetHeight() && std::abs(a[y][x].r - b[ny][nx].r) <= 128)
				return true;
		}
	return false;
}

TEST(FormulaPainting, ElementsShownSmallAreTheSamePicture)
{
	// at a third of the rasters' resolution every element is painted at the size it
	// is shown; the glyphs' edges move by up to half a pixel, the picture does not
	const char* formulas[] = {
		"(a+b)/(c-d) = a/b/c",
		"x_i + x_i_j + a_b_c_d",
		"cos(alpha + beta) = cos(alpha)*cos(beta) - SIGMA_k",
		"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1",
	};
	for(const char* formula : formulas) {
		SCOPED_TRACE(formula);
		Drawing d = RenderFormula(formula);
		fw::Image small = PaintedPng("small", d, 1), held = PaintedPng("small-held", Held(d), 1);
		ASSERT_EQ(small.GetSize(), held.GetSize());
		double ink = 0, heldInk = 0;
		int far = 0;
		for(int y = 0; y < held.GetHeight(); y++)
			for(int x = 0; x < held.GetWidth(); x++) {
				ink += 255 - small[y][x].r;
				heldInk += 255 - held[y][x].r;
				far += !NearPixel(small, held, x, y) || !NearPixel(held, small, x, y);
			}
		EXPECT_NEAR(ink, heldInk, 0.03 * heldInk);
		EXPECT_LT(far, held.GetWidth() * held.GetHeight() / 1000) << far;
	}
}
