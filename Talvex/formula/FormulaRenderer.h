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
#include <Talvex/formula/FormulaElements.h>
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
	// A formula whose text elements would paint more than this many raster pixels in
	// one replay at its own size is refused with the error "formula too large", as
	// soon as an element passes it and before anything is painted. The signs and
	// brackets that compositions add come on top: a few per operator.
	static constexpr fw::int64 MaxRasterPixels = fw::int64(1) << 34;

	FormulaRenderer();

	// Every all-lower-case Greek name in `name` replaced by its small letter and every
	// all-upper-case one by its capital, name by name in table order.
	fw::String SubstituteGreekNames(fw::String name) const;

	// The parse levels; each throws fw::CParser::Error for text it cannot read.
	fw::Drawing ParseExpression(fw::CParser& parser);
	fw::Drawing ParseTerm(fw::CParser& parser);
	fw::Drawing ParseFactor(fw::CParser& parser, bool omitBrackets);

private:
	// The element of `text` from `elements`; throws "formula too large" when its
	// rasters would pass the budget.
	fw::Drawing Element(const fw::CParser& parser, const fw::String& text);

	// name -> capital letter (two bytes of UTF-8) followed by the small letter (two more)
	fw::VectorMap<fw::String, fw::String> greekLetters;
	int nesting = 0;
	FormulaElements elements{MaxRasterPixels};
};

} // namespace talvex
