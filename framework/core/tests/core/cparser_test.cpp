#include <framework/core/CParser.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace fw;

namespace {

// Runs `steps` on a parser over `text` and returns the error text, or "" when none.
String ErrorOf(const char* text, const std::function<void(CParser&)>& steps)
{
	try {
		CParser p(text);
		steps(p);
	}
	catch(const CParser::Error& e) {
		return e;
	}
	return String();
}

} // namespace

TEST(CParser, ErrorTextsCarryLineAndColumn)
{
	struct Row {
		const char* text;
		std::function<void(CParser&)> steps;
		String error;
	};
	const Row rows[] = {
		{"", [](CParser& p) { p.ReadDouble(); }, "(1,1): missing number"},
		{"   ", [](CParser& p) { p.ReadDouble(); }, "(1,4): missing number"},
		{"-x", [](CParser& p) { p.ReadDouble(); }, "(1,2): missing number"},
		{".5", [](CParser& p) { p.ReadDouble(); }, "(1,1): missing number"},
		{"a+", [](CParser& p) { p.ReadId(); p.Char('+'); p.ReadDouble(); }, "(1,3): missing number"},
		{"sqrt x", [](CParser& p) { p.Id("sqrt"); p.PassChar('('); }, "(1,6): missing '('"},
		{"(sin(x))", [](CParser& p) { p.Char('('); p.ReadId(); p.PassChar(')'); }, "(1,5): missing ')'"},
		{"f,0)", [](CParser& p) { p.ReadId(); p.PassChar(','); p.ReadDouble(); p.PassChar(','); }, "(1,4): missing ','"},
		{"a\tb", [](CParser& p) { p.ReadId(); p.ReadDouble(); }, "(1,5): missing number"},    // tab to column 5
		{"abcd\tb", [](CParser& p) { p.ReadId(); p.ReadDouble(); }, "(1,9): missing number"}, // column 5 tabs to 9
		{"a\n  /* x\n */ b", [](CParser& p) { p.ReadId(); p.ReadDouble(); }, "(3,5): missing number"},
		{"a // note\n  b", [](CParser& p) { p.ReadId(); p.ReadDouble(); }, "(2,3): missing number"},
		{"\xCE\xB1", [](CParser& p) { p.ReadDouble(); }, "(1,1): missing number"}, // bytes above 127 are not skipped
		{"1", [](CParser& p) { p.ReadDouble(); p.ReadId(); }, "(1,2): missing identifier"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		EXPECT_EQ(ErrorOf(r.text, r.steps), r.error);
	}
}

TEST(CParser, ErrorIsAnExc)
{
	CParser p("x");
	EXPECT_THROW(p.PassChar(')'), Exc);
}

TEST(CParser, ReadDouble)
{
	struct Row {
		String text;
		double value;
		bool eofAfter;
	};
	const String zeros399(399, '0'), zeros500(500, '0');
	const Row rows[] = {
		{"3.25", 3.25, true},
		{"- 5", -5, true}, // white space between the sign and the digits
		{"+7  ", 7, true}, // white space after the number is consumed
		{"1e3", 1000, true},
		{"2E-2", 0.02, true},
		{"5.", 5, true},
		{"12.5.3", 12.5, false},
		{"2e", 2, false}, // an exponent needs digits; the 'e' is left
		{"2x", 2, false},
		{"1e999", HUGE_VAL, true},
		{"1e-999", 0, true},
		{"-1e999", -HUGE_VAL, true},
		{"1e-310", 1e-310, true}, // subnormal, still representable
		// out of range: the first significant digit decides, not the exponent's sign
		{"1" + zeros399 + "e-50", HUGE_VAL, true}, // 1e349
		{"-1" + zeros399 + ".5e-50", -HUGE_VAL, true},
		{"0." + zeros500 + "1e100", 0, true}, // 1e-401
		{"-0." + zeros500 + "1e100", -0.0, true},
		{"1e99999999999999999999", HUGE_VAL, true}, // an exponent too long for any integer
		{"1e-99999999999999999999", 0, true},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text.substr(0, 40));
		CParser p(r.text);
		double value = p.ReadDouble();
		EXPECT_EQ(value, r.value);
		EXPECT_EQ(std::signbit(value), std::signbit(r.value));
		EXPECT_EQ(p.IsEof(), r.eofAfter);
	}
}

TEST(CParser, IdentifiersAndCharacters)
{
	struct Row {
		const char* text;
		const char* id;
		bool whole;
	};
	const Row rows[] = {
		{"cos(x)", "cos", true},
		{"cos (x)", "cos", true},
		{"cosh", "cos", false},
		{"cos_x", "cos", false},
		{"sqrt2", "sqrt", false},
		{"co", "cos", false},
		{"integral", "integral", true},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		CParser p(r.text);
		EXPECT_EQ(p.Id(r.id), r.whole);
		if(r.whole)
			EXPECT_TRUE(p.IsEof() || p.Char('('));
		else
			EXPECT_TRUE(p.IsId()); // nothing was consumed
	}

	CParser p(" \x01\x1f alpha_1 /* c */ _b2+\n//x\n9");
	EXPECT_EQ(p.ReadId(), "alpha_1");
	EXPECT_TRUE(p.IsId());
	EXPECT_EQ(p.ReadId(), "_b2");
	EXPECT_FALSE(p.IsId());
	EXPECT_FALSE(p.Char('-'));
	EXPECT_TRUE(p.Char('+'));
	EXPECT_FALSE(p.IsId()); // a digit does not start an identifier
	EXPECT_EQ(p.GetLine(), 3);
	EXPECT_EQ(p.ReadDouble(), 9);
	EXPECT_TRUE(p.IsEof());

	CParser open("a /* never closed");
	EXPECT_EQ(open.ReadId(), "a");
	EXPECT_TRUE(open.IsEof());
	EXPECT_FALSE(open.Char('*'));
}
