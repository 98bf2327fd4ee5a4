// Times RenderFormula on a fixed set of formulas, with one painting of every element
// raster that a replay paints, against the floor of its design: painting the same
// text elements directly with pango and cairo into images of the same sizes (every
// element of a formula is such a raster). Prints both times and their ratio; the goal
// is at most 1.3. Then renders one long formula (64 KB of "1+1+...") and prints its
// time and the memory it took.
//
//   formula_bench [ROUNDS]   (default 5; the fastest round of each side counts)
#include "FastestTime.h"
#include <Talvex/formula/FormulaRenderer.h>
#include <framework/core/Utf.h>
#include <framework/draw/Font.h>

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

// Paints every element raster of the drawing once, as a replay does; their number.
int PaintRasters(const fw::Drawing& d)
{
	int n = 0;
	for(const fw::DrawingOp& op : d.GetOps())
		if(op.kind == fw::DrawingOp::IMAGE)
			n += !op.GetImage().IsEmpty();
		else if(op.kind == fw::DrawingOp::DRAWING)
			n += PaintRasters(op.drawing);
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

// The long formula: how far its first rendering raises the resident size (run before
// anything else, so that no freed heap hides it) and its rendering time.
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
	return 0;
}
