#pragma once
// Text formatting of numbers and of printf-like formats.
#include <framework/core/String.h>
#include <framework/core/Value.h>

#include <string_view>
#include <vector>

namespace fw {

// FormatDouble flag: `digits` counts significant digits instead of decimals.
constexpr dword FD_REL = 0x01;

// printf-like formatting of Values. Each "%...X" takes the next argument; "%N:..."
// takes argument N (counted from 1) and the ones without a number continue after it.
// Conversions: d i u x X o c (integers), f F e E g G (reals), s (the text form of any
// Value); flags "-+ 0#", width and ".precision" as in printf; length letters
// (h l ll L z j) are accepted and ignored; "%%" is a percent sign. A missing or
// void argument writes nothing.
String FormatValues(std::string_view fmt, const std::vector<Value>& args);

template <class... A>
String Format(std::string_view fmt, const A&... args)
{
	return FormatValues(fmt, std::vector<Value>{Value(args)...});
}

// C printf formatting.
String Sprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The C runtime's atoi without its undefined overflow: leading white space and a sign,
// then the digits up to the first other character; 0 when there are none, values out of
// range clamped to INT_MIN and INT_MAX.
int LeadingInt(const String& s);
// The C runtime's atof in the C locale, whatever the process's locale (GTK switches to
// the user's, which may want a decimal comma): leading white space and a sign, then the
// longest number; overflow gives infinity, no number 0.
double LeadingDouble(const String& s);

// Decimal text of an integer: no padding, "-" for negative values.
String FormatInt(int64 value);
// Decimal text padded on the left with `fill` to at least `width` characters
// (a minus sign comes before the fill).
String FormatIntDec(int64 value, int width, char fill = ' ');

// Without FD_REL: fixed notation rounded to at most `digits` decimals, trailing zeros
// and a bare point dropped; exponent form for magnitudes of 1e15 or more.
// With FD_REL: `digits` significant digits, trailing zeros dropped; exponent form when
// the rounded magnitude is 10^max(digits, 4) or more, or above 0 and at most 0.0001.
// Exponent form is "1.2e4", "-3e-5": no "+" and no leading zeros in the exponent.
String FormatDouble(double value, int digits, dword flags = 0);
// Exponent form with `digits` significant digits, trailing zeros dropped ("1.2e5").
String FormatDoubleExp(double value, int digits, dword flags = 0);
// The framework's text of a double: 10 significant digits (FormatDouble with FD_REL).
String AsString(double value);

} // namespace fw
