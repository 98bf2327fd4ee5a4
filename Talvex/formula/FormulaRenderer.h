#pragma once
// Formula text to drawing: a recursive-descent parser that draws while it parses.
//
//   expression := term { ("+" | "-" | "=") term }
//   term       := factor { ("*" | "/" | "^") factor }
//   factor     := "integral" "(" expr "," expr "," expr ")"
//               | "summation" "(" expr "," expr "," expr ")"
//               | "sqrt" "(" expr ")" | "cos" "(" expr ")"
//               | identifier | "(" expr ")" | number
//
// Both levels associate to the left ("a*b^c" is (a*b)^c). After "/" the denominator is
// one factor drawn without its own outer brackets. Identifiers are ASCII; Greek letter
// names in them, all lower or all upper case, become the small or capital letters,
// and a "_" starts a subscript. Text after the first expression is ignored.
#include <framework/core/CParser.h>
#include <framework/core/String.h>
#include <framework/core/VectorMap.h>
#include <framework/draw/Drawing.h>

namespace talvex {

// The drawing of the formula; for a text that does not parse, the italic element of
// "ERROR: " + the parser's "(line,column): message" text + a line feed. A formula
// nested deeper than FormulaRenderer::MaxNesting or larger than its MaxRasterPixels
// gives that error drawing too.
fw::Drawing RenderFormula(fw::String text);

class FormulaRenderer {
public:
	// Brackets, arguments and operands nested deeper than this are refused with the
	// error "formula nested too deeply", so that no text can exhaust the stack.
	static constexpr int MaxNesting = 200;
	// A formula whose element rasters pass this many pixels (256 MB) is refused with
	// the error "formula too large".
	static constexpr fw::int64 MaxRasterPixels = fw::int64(1) << 26;

	FormulaRenderer();

	// Every all-lower-case Greek name in `name` replaced by its small letter and every
	// all-upper-case one by its capital, name by name in table order.
	fw::String SubstituteGreekNames(fw::String name) const;

	// The parse levels; each throws fw::CParser::Error for text it cannot read.
	fw::Drawing ParseExpression(fw::CParser& parser);
	fw::Drawing ParseTerm(fw::CParser& parser);
	fw::Drawing ParseFactor(fw::CParser& parser, bool omitBrackets);

private:
	// Throws "formula too large" once the rasters painted for this formula pass the bound.
	void CheckSize(const fw::CParser& parser) const;

	// name -> capital letter (two bytes of UTF-8) followed by the small letter (two more)
	fw::VectorMap<fw::String, fw::String> greekLetters;
	int nesting = 0;
	fw::int64 pixelsAtStart;
};

} // namespace talvex
