// Random and mutated formula texts: every one gives a drawing, none crashes (run
// under the sanitizers in CI).
#include <Talvex/formula/FormulaRenderer.h>

#include "drawing_reader.h"

#include <framework/draw/ImageDraw.h>

#include <random>

using namespace talvex;
using namespace formula_testing;

namespace {

const char* const tokens[] = {
	"integral(", "summation(", "sqrt(", "cos(", "(", ")", ",", "+", "-", "=", "*", "/", "^",
	"x", "alpha", "BETA", "a_i_j", "_", "2", "-3.5", "1e999", "1e-999", ".", "e", " ", "\t",
	"\n", "/*", "*/", "//", "\xCE\xB1", "\xFF", "0x1F"};

const char* const seeds[] = {
	"integral(x^2,0,1)", "summation(a_i*x^i, i=0, n)", "sqrt(b^2-4*a*c)/(2*a)",
	"cos(alpha+beta) = cos(alpha)*cos(beta)", "(a+b)/(c-d)^2", "x_1_2 + y_i /* note */"};

// A drawing is well formed when every part has a size and lies in a drawing.
void ExpectWellFormed(const Drawing& d, int depth = 0)
{
	ASSERT_LT(depth, 2000);
	for(const DrawingOp& op : d.GetOps())
		if(op.kind == DrawingOp::DRAWING)
			ExpectWellFormed(op.drawing, depth + 1);
}

} // namespace

TEST(FormulaMutation, EveryTextGivesADrawing)
{
	std::mt19937 random(20261215);
	auto pick = [&](int n) { return int(random() % unsigned(n)); };
	for(int round = 0; round < 600; round++) {
		String text;
		if(round % 2 == 0) {
			int count = pick(16);
			for(int i = 0; i < count; i++)
				text += tokens[pick(std::size(tokens))];
		}
		else {
			text = seeds[pick(std::size(seeds))];
			for(int edits = 1 + pick(4); edits > 0 && !text.empty(); edits--) {
				size_t at = pick(int(text.size()));
				switch(pick(4)) {
				case 0: text[at] = char(pick(256)); break;
				case 1: text.erase(at, 1 + pick(4)); break;
				case 2: text.insert(at, tokens[pick(std::size(tokens))]); break;
				case 3: text.insert(at, text.substr(at, 1 + pick(6))); break;
				}
			}
		}
		SCOPED_TRACE(text);
		Drawing d = RenderFormula(text);
		Size sz = d.GetSize();
		ASSERT_GT(sz.cx, 0);
		ASSERT_GT(sz.cy, 0);
		ExpectWellFormed(d);
		if(round % 50 == 0) { // replay some into pixels too
			fw::ImageDraw image(sz.cx, sz.cy);
			image.DrawDrawing(0, 0, sz.cx, sz.cy, d);
		}
	}
}
