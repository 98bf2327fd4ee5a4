#include <Talvex/formula/Compose.h>
#include <Talvex/formula/FormulaRenderer.h>
#include <Talvex/formula/TextElement.h>

#include "drawing_reader.h"

#include <framework/core/Text.h>
#include <framework/core/Utf.h>

#include <functional>

using namespace talvex;
using namespace formula_testing;

namespace {

Drawing E(const char* text)
{
	return TextElement(text);
}

Drawing Plus(const Drawing& a, const Drawing& b)
{
	return JoinCentred(JoinCentred(a, E("+")), b);
}

Drawing Minus(const Drawing& a, const Drawing& b)
{
	return JoinCentred(JoinCentred(a, E("-")), b);
}

Drawing Times(const Drawing& a, const Drawing& b)
{
	return JoinCentred(JoinCentred(a, E(" ")), b);
}

Drawing Error(const String& message)
{
	return TextElement("ERROR: " + message + "\n");
}

} // namespace

TEST(FormulaRenderer, GrammarDrawsWithThePrimitives)
{
	struct Row {
		const char* text;
		std::function<Drawing()> expected;
	};
	const Row rows[] = {
		{"a+b", [] { return Plus(E("a"), E("b")); }},
		{"a-b", [] { return Minus(E("a"), E("b")); }},
		{"a=b", [] { return DrawEquality(E("a"), E("b")); }},
		{"a*b", [] { return Times(E("a"), E("b")); }},
		{"a/b", [] { return DrawFraction(E("a"), E("b")); }},
		{"x^2", [] { return DrawPower(E("x"), E("2")); }},
		// both levels associate to the left; the base of a power is the term so far
		{"a^b^c", [] { return DrawPower(DrawPower(E("a"), E("b")), E("c")); }},
		{"a/b/c", [] { return DrawFraction(DrawFraction(E("a"), E("b")), E("c")); }},
		{"a+b=c-d", [] { return Minus(DrawEquality(Plus(E("a"), E("b")), E("c")), E("d")); }},
		{"a*b^c", [] { return DrawPower(Times(E("a"), E("b")), E("c")); }},
		{"a+b*c", [] { return Plus(E("a"), Times(E("b"), E("c"))); }},
		// only the denominator's own outer brackets are omitted
		{"a/(b+c)", [] { return DrawFraction(E("a"), Plus(E("b"), E("c"))); }},
		{"a/((b))", [] { return DrawFraction(E("a"), DrawBracketed(E("b"))); }},
		{"(a+b)/c", [] { return DrawFraction(DrawBracketed(Plus(E("a"), E("b"))), E("c")); }},
		{"-5", [] { return E("-5"); }},
		{"a-5", [] { return Minus(E("a"), E("5")); }},
		{"a+-5", [] { return Plus(E("a"), E("-5")); }},
		{"2.50", [] { return E("2.5"); }},
		{"1.5e3", [] { return E("1500"); }},
		{"3.14159265358979", [] { return E("3.141592654"); }}, // ten significant digits
		{"sqrt(x)", [] { return DrawSquareRoot(E("x")); }},
		{"cos(x)", [] { return DrawFunctionCall("cos", E("x")); }},
		{"cos (x+1)", [] { return DrawFunctionCall("cos", Plus(E("x"), E("1"))); }},
		{"cosx", [] { return E("cosx"); }},
		{"cosh", [] { return E("cosh"); }},
		{"sqrt2", [] { return E("sqrt2"); }},
		{"cos_x", [] { return E("cos_x"); }},
		{"integral(f,0,1)", [] { return DrawIntegral(E("f"), E("0"), E("1")); }},
		{"summation(a_i, i=0, n)", [] { return DrawSummation(E("a_i"), DrawEquality(E("i"), E("0")), E("n")); }},
		// anything after the first expression is ignored
		{"sin(x)", [] { return E("sin"); }},
		{"2x", [] { return E("2"); }},
		{"a b", [] { return E("a"); }},
		{"a)", [] { return E("a"); }},
		{"a /* note */ + b", [] { return Plus(E("a"), E("b")); }},
		{"a // to the end\n+\tb", [] { return Plus(E("a"), E("b")); }},
		{"alpha+BETA+Gamma", [] { return Plus(Plus(E("\u03B1"), E("\u0392")), E("Gamma")); }},
		{"alpha_1", [] { return E("\u03B1_1"); }},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		EXPECT_EQ(Describe(RenderFormula(r.text)), Describe(r.expected()));
	}
}

TEST(FormulaRenderer, ErrorsBecomeADrawingOfTheMessage)
{
	struct Row {
		const char* text;
		const char* message;
	};
	const Row rows[] = {
		{"", "(1,1): missing number"},
		{"   ", "(1,4): missing number"},
		{"sqrt x", "(1,6): missing '('"},
		{"cos", "(1,4): missing '('"},
		{"integral", "(1,9): missing '('"}, // a keyword cannot be a plain identifier
		{"(sin(x))", "(1,5): missing ')'"},
		{"integral(f,0)", "(1,13): missing ','"},
		{"summation(f 0, 1)", "(1,13): missing ','"},
		{"sqrt(x", "(1,7): missing ')'"},
		{"-x", "(1,2): missing number"},
		{"a+", "(1,3): missing number"},
		{"a*/b", "(1,3): missing number"},
		{"\xCE\xB1", "(1,1): missing number"}, // identifiers are ASCII
		{"a+\n\tb+", "(2,7): missing number"}, // lines count, a tab goes to column 5
		{"a+/* open", "(1,10): missing number"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		EXPECT_EQ(Describe(RenderFormula(r.text)), Describe(Error(r.message)));
	}
}

TEST(FormulaRenderer, GreekNames)
{
	struct Row {
		const char* name;
		const char* expected;
	};
	const Row rows[] = {
		{"alpha", "\u03B1"},
		{"BETA", "\u0392"},
		{"Gamma", "Gamma"},  // only all-lower and all-upper spellings
		{"theta", "\u03B8"}, // "theta" is replaced before the "eta" inside it
		{"THETA", "\u0398"},
		{"eta", "\u03B7"},
		{"ETA", "\u0397"},
		{"epsilon", "\u03B5"}, // before the "psi" inside it
		{"upsilon", "\u03C5"},
		{"zeta", "\u03B6"},
		{"pine", "\u03C0ne"}, // a name is replaced also inside a longer identifier
		{"alpha_1", "\u03B1_1"},
		{"omegaOMEGA", "\u03C9\u03A9"},
		{"xy", "xy"},
	};
	FormulaRenderer renderer;
	for(const Row& r : rows) {
		SCOPED_TRACE(r.name);
		EXPECT_EQ(renderer.SubstituteGreekNames(r.name), r.expected);
	}
	const char* const names[] = {"alpha", "nu", "beta", "xi", "gamma", "omicron", "delta", "pi",
	                             "epsilon", "rho", "zeta", "sigma", "theta", "eta", "tau", "upsilon",
	                             "iota", "phi", "kappa", "chi", "lambda", "psi", "mu", "omega"};
	const char16_t capitals[] = u"\u0391\u039D\u0392\u039E\u0393\u039F\u0394\u03A0\u0395\u03A1\u0396\u03A3"
								u"\u0398\u0397\u03A4\u03A5\u0399\u03A6\u039A\u03A7\u039B\u03A8\u039C\u03A9";
	for(int i = 0; i < 24; i++) {
		SCOPED_TRACE(names[i]);
		// every name gives its own letter, the small one 32 above the capital
		EXPECT_EQ(renderer.SubstituteGreekNames(names[i]), fw::ToUtf8(fw::WString(1, char16_t(capitals[i] + 32))));
		EXPECT_EQ(renderer.SubstituteGreekNames(fw::ToUpper(String(names[i]))), fw::ToUtf8(fw::WString(1, capitals[i])));
	}
}

TEST(FormulaRenderer, DeepNestingIsRefused)
{
	const int deepest = FormulaRenderer::MaxNesting - 1; // brackets around the innermost factor
	Drawing expected = E("x");
	for(int i = 0; i < deepest; i++)
		expected = DrawBracketed(expected);
	EXPECT_EQ(Describe(RenderFormula(String(deepest, '(') + "x" + String(deepest, ')'))), Describe(expected));

	// one bracket more: the innermost factor, at column MaxNesting + 1, is refused
	String tooDeep = "(" + String(deepest, '(') + "x" + String(deepest + 1, ')');
	EXPECT_EQ(Describe(RenderFormula(tooDeep)),
	          Describe(Error("(1," + std::to_string(FormulaRenderer::MaxNesting + 1) + "): formula nested too deeply")));

	for(const char* opening : {"(", "sqrt(", "cos(", "integral(", "summation(a,"}) {
		SCOPED_TRACE(opening);
		String text;
		for(int i = 0; i < 100000; i++)
			text += opening;
		Drawing d = RenderFormula(text);
		EXPECT_TRUE(IsElement(d)); // the error element
	}
}

TEST(FormulaRenderer, HugeFormulasAreRefusedAndLongNamesAreNot)
{
	String sum = "a";
	for(int i = 0; i < 100; i++)
		sum += "+a";
	EXPECT_EQ(Depth(RenderFormula(sum)), 2 * 100 + 1); // drawn in full: two joins per term

	// a sum of 100,000 terms would paint gigabytes of rasters
	String huge = "a";
	for(int i = 0; i < 100000; i++)
		huge += "+a";
	Drawing refused = RenderFormula(huge);
	EXPECT_TRUE(IsElement(refused));
	EXPECT_EQ(refused.GetSize().cy, 133);

	// one long identifier has a bounded raster, so it is drawn
	String name(1000000, 'm');
	EXPECT_EQ(Describe(RenderFormula(name + "+b")), Describe(Plus(TextElement(name), E("b"))));
}
