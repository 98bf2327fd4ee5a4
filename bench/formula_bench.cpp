// Times RenderFormula on a fixed set of formulas, with one painting of every element
// raster that a replay paints, against the floor of its design: painting the same
// text elements directly with pango and cairo into images of the same sizes (every
// element of a formula is such a raster). Prints both times and their ratio; the goal
// is at most 1.3. Then renders one long formula (64 KB of "1+1+...") and prints its
// time and the memory it took, and paints "1+1+..." of 256 bytes to 1 KB into an
// image of 2000 x 100 pixels: the time of each, its growth per doubling of the text
// (goal at most 2.5) and the memory the largest took (goal under 100 MB).
//
//   formula_bench [ROUNDS]   (default 5; the fastest round of each side counts)
#include "FastestTime.h"
#include <Talvex/formula/FormulaRenderer.h>
#include <framework/core/Utf.h>
#include <framework/draw/Font.h>
#include <framework/draw/ImageDraw.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Element {
	const char* text;
	double widthFactor = 1.0;
	int y = 0;
};

struct Formula {
	const char* text;
	std::vector<Element> elements; // every element the renderer paints for it
};

const std::vector<Formula> formulas = {
	{"integral(x^2,0,1)", {{"x"}, {""}, {"2"}, {"0"}, {"1"}, {"\u222B"}}},
	{"summation(a_i, i=0, n)", {{"a"}, {"i"}, {""}, {"i"}, {" = "}, {"0"}, {"n"}, {"\u2211", 1.0, -20}}},
	{"sqrt(b^2-4*a*c)", {{"b"}, {""}, {"2"}, {"-"}, {"4"}, {" "}, {"a"}, {" "}, {"c"}, {"\u221A"}}},
	{"(a+b)/(c-d)", {{"a"}, {"+"}, {"b"}, {"(", 1.3}, {")"}, {"c"}, {"-"}, {"d"}}},
	{"cos(alpha+beta)=m*c^2", {{"\u03B1"}, {"+"}, {"\u03B2"}, {"cos"}, {"(", 1.3}, {")"}, {"m"}, {" "}, {"c"}, {""}, {"2"}, {" = "}}},
	{"x_1_2+y_i", {{"x"}, {"1,2"}, {""}, {"+"}, {"y"}, {"i"}, {""}}},
	{"a+", {{"ERROR: (1,3): missing number\n"}}},
};

// Paints every raster of the drawing once at its own resolution, as a replay at the
// formula's size does (an element's box and, where its glyphs pass the box, the layer
// of that ink); the number of elements.
int PaintRasters(const fw::Drawing& d)
{
	int n = 0;
	const std::vector<fw::DrawingOp>& ops = d.GetOps();
	for(size_t i = 0; i < ops.size(); i++)
		if(ops[i].kind == fw::DrawingOp::IMAGE) {
			bool painted = !ops[i].GetImage().IsEmpty();
			n += painted && i == 0; // an element's box comes first
		}
		else if(ops[i].kind == fw::DrawingOp::DRAWING)
			n += PaintRasters(ops[i].drawing);
	return n;
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in bytes.
long long StatusBytes(const char* field)
{
	std::ifstream status("/proc/self/status");
	std::string line, name = std::string(field) + ":";
	while(std::getline(status, line))
		if(line.rfind(name, 0) == 0)
			return std::atoll(line.c_str() + name.size()) * 1024;
	return -1;
}

// The long formula: how far its first rendering raises the resident size (run early,
// before any large block is freed, so that no freed heap hides it) and its rendering
// time.
struct LongFormula {
	std::string text;
	fw::Size size;
	long long growth;
};

LongFormula RenderLongFormula()
{
	LongFormula f{"1", {}, 0};
	while(f.text.size() + 2 <= 64 << 10)
		f.text += "+1";
	talvex::RenderFormula("1+1");                  // the face's metrics
	std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
	long long before = StatusBytes("VmRSS");
	f.size = talvex::RenderFormula(f.text).GetSize();
	f.growth = StatusBytes("VmHWM") - before;
	return f;
}

// The raster width the renderer computes for an element: the font's advances plus
// the slack, times the factor.
int RasterWidth(const Element& e, const fw::FontInfo& info)
{
	int sum = 10;
	for(char16_t c : fw::ToUtf16(e.text))
		sum += info[c];
	return int(sum * e.widthFactor);
}

// The floor: each element painted once with pango into a w x 400 image.
void PaintElementsWithPango(const std::vector<std::pair<const Element*, int>>& elements)
{
	PangoFontDescription* font = pango_font_description_from_string("Liberation Serif Italic");
	pango_font_description_set_absolute_size(font, 400 * PANGO_SCALE);
	for(const auto& [element, width] : elements) {
		cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), 400);
		cairo_t* cr = cairo_create(surface);
		cairo_set_source_rgb(cr, 1, 1, 1);
		cairo_paint(cr);
		cairo_set_source_rgb(cr, 0, 0, 0);
		PangoLayout* layout = pango_cairo_create_layout(cr);
		pango_layout_set_font_description(layout, font);
		pango_layout_set_text(layout, element->text, -1);
		cairo_move_to(cr, 0, element->y);
		pango_cairo_show_layout(cr, layout);
		cairo_surface_flush(surface);
		g_object_unref(layout);
		cairo_destroy(cr);
		cairo_surface_destroy(surface);
	}
	pango_font_description_free(font);
}

// "1+1+..." of about `bytes` bytes.
std::string Sum(size_t bytes)
{
	std::string text = "1";
	while(text.size() + 2 <= bytes)
		text += "+1";
	return text;
}

// The drawing painted into a 2000 x 100 image, its pixels read.
void PaintInto2000x100(const fw::Drawing& d)
{
	fw::ImageDraw image(2000, 100);
	image.DrawRect(0, 0, 2000, 100, fw::Color(255, 255, 255));
	image.DrawDrawing(0, 0, 2000, 100, d);
	fw::Image picture = image;
	(void)picture[0];
}

// How far painting the sum of 1 KB raises the resident size, run before anything
// else so that no freed heap hides it.
long long PaintGrowth()
{
	fw::Drawing d = talvex::RenderFormula(Sum(1024));
	std::ofstream("/proc/self/clear_refs") << "5";
	long long before = StatusBytes("VmRSS");
	PaintInto2000x100(d);
	return StatusBytes("VmHWM") - before;
}

} // namespace

int main(int argc, char** argv)
{
	int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
	const int repeats = 20; // renderings of the whole set per round
	fw::FontInfo info = fw::Font().Face(1).Height(400).Italic().Info();
	if(!info.IsFound()) {
		std::fprintf(stderr, "formula_bench: %s\n", info.GetError().c_str());
		return 1;
	}
	long long paintGrowth = PaintGrowth();
	LongFormula longFormula = RenderLongFormula();
	std::vector<std::pair<const Element*, int>> elements;
	for(const Formula& f : formulas) {
		int painted = PaintRasters(talvex::RenderFormula(f.text));
		if(painted != int(f.elements.size())) {
			std::fprintf(stderr, "formula_bench: %s paints %d elements, the floor lists %zu\n",
			             f.text, painted, f.elements.size());
			return 1;
		}
		for(const Element& e : f.elements)
			elements.emplace_back(&e, RasterWidth(e, info));
	}
	PaintElementsWithPango(elements); // warm the font caches of both sides
	double render = bench::FastestSeconds(rounds, [] {
		for(int i = 0; i < repeats; i++)
			for(const Formula& f : formulas)
				PaintRasters(talvex::RenderFormula(f.text));
	});
	double floor = bench::FastestSeconds(rounds, [&] {
		for(int i = 0; i < repeats; i++)
			PaintElementsWithPango(elements);
	});
	std::printf("formulas: %zu, elements: %zu, rendered %d times per round, fastest of %d rounds\n",
	            formulas.size(), elements.size(), repeats, rounds);
	std::printf("RenderFormula, painted:%8.2f ms\n", render * 1e3);
	std::printf("pango floor:           %8.2f ms\n", floor * 1e3);
	std::printf("ratio (goal <= 1.30):  %8.2f\n", render / floor);
	double longRender = bench::FastestSeconds(rounds, [&] { talvex::RenderFormula(longFormula.text); });
	std::printf("long formula: %zu bytes of \"1+1+...\", %d x %d units\n", longFormula.text.size(),
	            longFormula.size.cx, longFormula.size.cy);
	std::printf("RenderFormula:         %8.2f ms, %.1f MB of memory (goal < 64 MB)\n", longRender * 1e3,
	            double(longFormula.growth) / (1 << 20));
	std::printf("painted into 2000 x 100:\n");
	double before = 0;
	for(size_t bytes : {256, 512, 1024}) {
		fw::Drawing d = talvex::RenderFormula(Sum(bytes));
		double paint = bench::FastestSeconds(rounds, [&] { PaintInto2000x100(d); });
		std::printf("  %4zu bytes:           %8.2f ms", bytes, paint * 1e3);
		if(before > 0)
			std::printf(", %.2f times the half (goal <= 2.5)", paint / before);
		std::printf("\n");
		before = paint;
	}
	std::printf("  1 KB took %.1f MB of memory (goal < 100 MB)\n", double(paintGrowth) / (1 << 20));
	return 0;
}
