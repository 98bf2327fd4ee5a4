/*
 * Tests text formatting. FormatValues and Format handle printf-like conversions with %N:
 * positional arguments. The other functions tested are FormatIntDec, FormatInt, Sprintf,
 * FormatDouble with a fixed number of decimals or with significant digits (FD_REL),
 * FormatDoubleExp, and AsString of a double. The tests also check that the C numeric locale does
 * not change the output.
 */
#include <framework/core/Format.h>

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>

using namespace fw;

TEST(Format, ConversionsAndPositionalArguments)
{
	struct Row {
		const char* fmt;
		std::vector<Value> args;
		String expected;
	};
	// "%2:02d" takes the second argument, so {2024, 3, 5} gives "03/05/2024", and 987 with width 4
	// gives " 987". In "%2:s %s %1:s", the plain %s takes the argument after the second one, which
	// is "c".
	const Row rows[] = {
		{"%2:02d/%3:02d/%1:4d", {2024, 3, 5}, "03/05/2024"},
		{"%2:02d/%3:02d/%1:4d", {987, 12, 1}, "12/01/ 987"},
		{"%2:s %s %1:s", {"a", "b", "c"}, "b c a"}, // unnumbered ones go on after %N:
		{"%1:s%1:s", {"x"}, "xx"},
		{" %02d:%02d:%02d", {7, 8, 59}, " 07:08:59"},
		{"%.1f %s", {1536.0 / 1024, "Kb"}, "1.5 Kb"},
		{"%.1f %s", {1024.0, ""}, "1024.0 "},
		{"File %s does not exist", {"/tmp/a b"}, "File /tmp/a b does not exist"},
		{"\"%s\" \"%s\"", {"/usr/bin/x", "/home/u/d.txt"}, "\"/usr/bin/x\" \"/home/u/d.txt\""},
		{"fseeko(%s, %lld)", {"p", int64(1) << 40}, "fseeko(p, 1099511627776)"},
		{"bz2err = %d", {-3}, "bz2err = -3"},
		{"%5s|%-5s|%.2s", {"ab", "cd", "efgh"}, "   ab|cd   |ef"},
		{"%+d %05d %x %X %o %c", {5, -42, 255, 255, 8, 65}, "+5 -0042 ff FF 10 A"},
		{"%e %g %8.3f", {12345.678, 0.0001, -3.14159}, "1.234568e+04 0.0001   -3.142"},
		{"%.400f", {0.5}, "0.5" + String(399, '0')}, // longer than any fixed buffer
		{"%.300e", {-1.0}, "-1." + String(300, '0') + "e+00"},
		{"%d", {2.9}, "2"},                   // a real for an integer conversion is truncated
		{"%.2f", {3}, "3.00"},                // an integer for a real conversion
		{"%d|%s", {"text", 2.5}, "text|2.5"}, // a text is written as text whatever the conversion
		{"100%%", {}, "100%"},
		{"%s and %s", {"one"}, "one and "}, // a missing argument writes nothing
		{"[%s]", {Value()}, "[]"},
		{"%y %", {1}, "%y %"}, // not a conversion: kept as written
		{"%s", {Time(2024, 1, 2, 3, 4, 5)}, "01/02/2024 03:04:05"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.fmt);
		EXPECT_EQ(FormatValues(r.fmt, r.args), r.expected);
	}
	// 0.25 is exact in binary, so the tie at one decimal rounds to the even digit, giving "0.2" as
	// printf does.
	EXPECT_EQ(Format("%s-%d-%.1f", String("s"), 3, 0.25), "s-3-0.2");
}

TEST(Format, RealsIgnoreTheCLocale)
{
	// GTK switches LC_NUMERIC to the user's locale; texts must still use a point.
	const char* old = std::setlocale(LC_NUMERIC, nullptr);
	// Copied because the text returned by setlocale may be overwritten by the next call to
	// setlocale.
	String saved = old ? old : "C";
	if(!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
		GTEST_SKIP() << "no locale with a decimal comma installed";
	EXPECT_EQ(Format("%.1f", 1.5), "1.5");
	EXPECT_EQ(FormatDouble(2.25, 2), "2.25");
	EXPECT_EQ(AsString(0.5), "0.5");
	std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, Integers)
{
	struct Row {
		int64 value;
		int width;
		char fill;
		String dec;
	};
	// The width counts the sign, and zeros go after it: -5 at width 3 gives "-05". A longer number
	// such as 123 is never cut to the width.
	const Row rows[] = {
		{7, 2, '0', "07"},
		{0, 2, '0', "00"},
		{123, 2, '0', "123"},
		{-5, 3, '0', "-05"},
		{-5, 3, ' ', " -5"},
		{5, 0, '0', "5"},
		{INT64_MIN, 1, '0', "-9223372036854775808"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.value);
		EXPECT_EQ(FormatIntDec(r.value, r.width, r.fill), r.dec);
	}
	EXPECT_EQ(FormatInt(0), "0");
	EXPECT_EQ(FormatInt(-42), "-42");
	EXPECT_EQ(FormatInt(INT64_MAX), "9223372036854775807");
	EXPECT_EQ(Sprintf("%ld|%ld", LONG_MIN, LONG_MAX), std::to_string(LONG_MIN) + "|" + std::to_string(LONG_MAX));
	EXPECT_EQ(Sprintf("%s=%03d", "k", 9), "k=009");
	// 5000 characters is more than a small fixed buffer would hold.
	EXPECT_EQ(Sprintf("%s", String(5000, 'x').c_str()).size(), 5000u);
}

TEST(Format, DoubleWithDecimals)
{
	struct Row {
		double value;
		int digits;
		String expected;
	};
	// Trailing zeros are dropped (3.0 gives "3"). A value that rounds to zero is written "0":
	// 0.000004 at 5 decimals, and -0.001 at 2.
	const Row rows[] = {
		{12.5, 2, "12.5"},
		{3.0, 2, "3"},
		{3.14159, 2, "3.14"},
		{1234.5678, 0, "1235"},
		{0.00001234, 5, "0.00001"},
		{0.000004, 5, "0"},
		{-0.001, 2, "0"}, // no "-0"
		{-12.345, 1, "-12.3"},
		{0, 3, "0"},
		{999999999999999.0, 0, "999999999999999"},
		{1e15, 2, "1e15"}, // exponent form from 1e15 on
		{-2.5e20, 2, "-2.5e20"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.value);
		EXPECT_EQ(FormatDouble(r.value, r.digits), r.expected);
	}
}

TEST(Format, DoubleWithSignificantDigits)
{
	struct Row {
		double value;
		int digits;
		String expected;
	};
	// The digits count as significant: 123 becomes "120", and 59.96 rounds to "60". 9999 rounds to
	// 10000 and so switches to "1e4". 0.00012 stays in fixed form, while 0.0001 becomes "1e-4".
	const Row rows[] = {
		{42, 2, "42"},
		{5.5, 2, "5.5"},
		{0.25, 2, "0.25"},
		{59.96, 2, "60"},
		{123, 2, "120"},
		{9999, 2, "1e4"}, // rounds up into exponent form
		{12345, 2, "1.2e4"},
		{-12345, 2, "-1.2e4"},
		{0.001, 2, "0.001"},
		{0.00012, 2, "0.00012"},
		{0.0001, 2, "1e-4"},
		{0.00005, 2, "5e-5"},
		{0, 2, "0"},
		{0.5, 2, "0.5"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.value);
		EXPECT_EQ(FormatDouble(r.value, r.digits, FD_REL), r.expected);
	}
}

TEST(Format, TextOfADoubleHasTenSignificantDigits)
{
	struct Row {
		double value;
		String expected;
	};
	// Ten significant digits: 2/3 gives "0.6666666667", and 9876543210.4 keeps its ten integer
	// digits. 12345678901 needs eleven digits, so it is written in exponent form.
	const Row rows[] = {
		{2.5, "2.5"},
		{0.5, "0.5"},
		{-7, "-7"},
		{1.0 / 3, "0.3333333333"},
		{2.0 / 3, "0.6666666667"},
		{123456789, "123456789"},
		{9876543210.4, "9876543210"},
		{12345678901.0, "1.23456789e10"},
		{0.1 + 0.2, "0.3"},
		{1e-7, "1e-7"},
		{NAN, "nan"},
		{-INFINITY, "-inf"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.expected);
		EXPECT_EQ(AsString(r.value), r.expected);
	}
}

TEST(Format, DoubleExponentForm)
{
	struct Row {
		double value;
		int digits;
		String expected;
	};
	// 9.96 at 2 digits rounds to 10, and the exponent is raised to give "1e1".
	const Row rows[] = {
		{123456, 2, "1.2e5"},
		{100000, 2, "1e5"},
		{-0.000123, 2, "-1.2e-4"},
		{0.5, 3, "5e-1"},
		{0, 2, "0"},
		{9.96, 2, "1e1"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.value);
		EXPECT_EQ(FormatDoubleExp(r.value, r.digits), r.expected);
	}
}
