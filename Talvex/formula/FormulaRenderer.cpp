/*
 * Parses formula text by recursive descent and draws as it parses. ParseExpression joins terms,
 * ParseTerm joins factors, and ParseFactor reads signs, names, brackets and numbers, calling back
 * into ParseExpression for nested parts. One renderer holds the nesting depth and the element
 * cache with its pixel budget. Both depth and budget refusals are thrown as parser errors and end
 * in the error drawing.
 */
#include <Talvex/formula/FormulaRenderer.h>

#include <Talvex/Talvex/TextReplace.h>
#include <Talvex/formula/Compose.h>
#include <Talvex/formula/TextElement.h>
#include <framework/core/Format.h>
#include <framework/core/Text.h>

namespace talvex {

using namespace fw;

namespace {

// Counts one level of nesting for as long as it lives.
class NestingGuard {
public:
	NestingGuard(int& nesting, const CParser& parser) : nesting(nesting)
	{
		// The count is undone before throwing because a destructor never runs for an object whose
		// constructor threw.
		if(++nesting > FormulaRenderer::MaxNesting) {
			--nesting;
			parser.ThrowError("formula nested too deeply");
		}
	}
	~NestingGuard() { --nesting; }
	NestingGuard(const NestingGuard&) = delete;
	NestingGuard& operator=(const NestingGuard&) = delete;

private:
	int& nesting;
};

} // namespace

FormulaRenderer::FormulaRenderer()
{
	// Order matters: a name containing another comes before it (beta, zeta and theta hold eta;
	// epsilon and upsilon hold psi), so the longer name is replaced first.
	static const char* const letters[][2] = {
		{"alpha", "\u0391\u03B1"},
		{"nu", "\u039D\u03BD"},
		{"beta", "\u0392\u03B2"},
		{"xi", "\u039E\u03BE"},
		{"gamma", "\u0393\u03B3"},
		{"omicron", "\u039F\u03BF"},
		{"delta", "\u0394\u03B4"},
		{"pi", "\u03A0\u03C0"},
		{"epsilon", "\u0395\u03B5"},
		{"rho", "\u03A1\u03C1"},
		{"zeta", "\u0396\u03B6"},
		{"sigma", "\u03A3\u03C3"},
		{"theta", "\u0398\u03B8"},
		{"eta", "\u0397\u03B7"},
		{"tau", "\u03A4\u03C4"},
		{"upsilon", "\u03A5\u03C5"},
		{"iota", "\u0399\u03B9"},
		{"phi", "\u03A6\u03C6"},
		{"kappa", "\u039A\u03BA"},
		{"chi", "\u03A7\u03C7"},
		{"lambda", "\u039B\u03BB"},
		{"psi", "\u03A8\u03C8"},
		{"mu", "\u039C\u03BC"},
		{"omega", "\u03A9\u03C9"},
	};
	for(const auto& letter : letters)
		greekLetters.Add(letter[0], letter[1]);
}

String FormulaRenderer::SubstituteGreekNames(String name) const
{
	for(int i = 0; i < greekLetters.GetCount(); i++) {
		const String& letters = greekLetters[i];
		// Mixed-case names such as "Alpha" match neither form and stay as they are.
		String lower = ToLower(greekLetters.GetKey(i));
		if(name.find(lower) != String::npos)
			name = ReplaceAll(name, lower, letters.substr(2));
		String upper = ToUpper(greekLetters.GetKey(i));
		if(name.find(upper) != String::npos)
			name = ReplaceAll(name, upper, letters.substr(0, 2));
	}
	return name;
}

Drawing FormulaRenderer::Element(const CParser& parser, const String& text)
{
	std::optional<Drawing> element = elements.Get(text);
	if(!element)
		parser.ThrowError("formula too large");
	return *std::move(element);
}

Drawing FormulaRenderer::ParseExpression(CParser& parser)
{
	Drawing result = ParseTerm(parser);
	for(;;) {
		// Left-associative: "a-b-c" is built as ((a - b) - c).
		if(parser.Char('+'))
			result = JoinCentred(JoinCentred(result, Element(parser, "+")), ParseTerm(parser));
		else if(parser.Char('-'))
			result = JoinCentred(JoinCentred(result, Element(parser, "-")), ParseTerm(parser));
		else if(parser.Char('='))
			result = DrawEquality(result, ParseTerm(parser));
		else
			return result;
	}
}

Drawing FormulaRenderer::ParseTerm(CParser& parser)
{
	Drawing result = ParseFactor(parser, false);
	for(;;) {
		if(parser.Char('*'))
			result = JoinCentred(JoinCentred(result, Element(parser, " ")), ParseFactor(parser, false));
		else if(parser.Char('/'))
			result = DrawFraction(result, ParseFactor(parser, true));
		else if(parser.Char('^'))
			result = DrawPower(result, ParseFactor(parser, false));
		else
			return result;
	}
}

Drawing FormulaRenderer::ParseFactor(CParser& parser, bool omitBrackets)
{
	// Every factor is counted, so brackets, arguments and operands all deepen it; the guard
	// releases on return or throw.
	NestingGuard guard(nesting, parser);
	// The keywords are tried before the generic identifier branch, so these names never become
	// plain elements.
	bool integral = parser.Id("integral");
	if(integral || parser.Id("summation")) {
		parser.PassChar('(');
		Drawing body = ParseExpression(parser);
		parser.PassChar(',');
		Drawing lower = ParseExpression(parser);
		parser.PassChar(',');
		Drawing upper = ParseExpression(parser);
		parser.PassChar(')');
		return integral ? DrawIntegral(body, lower, upper) : DrawSummation(body, lower, upper);
	}
	bool root = parser.Id("sqrt");
	if(root || parser.Id("cos")) {
		parser.PassChar('(');
		Drawing argument = ParseExpression(parser);
		parser.PassChar(')');
		return root ? DrawSquareRoot(argument) : DrawFunctionCall("cos", argument);
	}
	if(parser.IsId())
		return Element(parser, SubstituteGreekNames(parser.ReadId()));
	if(parser.Char('(')) {
		Drawing inner = ParseExpression(parser);
		parser.PassChar(')');
		return omitBrackets ? inner : DrawBracketed(inner);
	}
	// Anything else must be a number.
	return Element(parser, FormatDouble(parser.ReadDouble(), 10, FD_REL));
}

Drawing RenderFormula(String text)
{
	// A fresh renderer per call, so nesting and budget start at zero.
	FormulaRenderer renderer;
	CParser parser(std::move(text));
	try {
		return renderer.ParseExpression(parser);
	}
	catch(const CParser::Error& e) {
		// Made directly, outside the budget, so an error always has a drawing.
		return TextElement("ERROR: " + String(e) + "\n");
	}
}

} // namespace talvex
