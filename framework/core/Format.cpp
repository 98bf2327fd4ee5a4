#include <framework/core/Format.h>

#include <framework/core/Text.h>

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fw {

namespace {

String NonFinite(double v)
{
	if(std::isnan(v))
		return "nan";
	return v < 0 ? "-inf" : "inf";
}

// Drops trailing zeros of a fraction, and the point when nothing is left after it.
void TrimZeros(String& s)
{
	if(s.find('.') == String::npos)
		return;
	while(!s.empty() && s.back() == '0')
		s.pop_back();
	if(!s.empty() && s.back() == '.')
		s.pop_back();
}

// A "-0" that rounding left is written as "0".
void FixNegativeZero(String& s)
{
	if(s.size() > 1 && s[0] == '-' && s.find_first_not_of("0.", 1) == String::npos)
		s.erase(0, 1);
}

String ToChars(double v, std::chars_format f, int precision)
{
	// room for the 309 integer digits of the largest double, sign, point, exponent
	// and every requested decimal
	String buf(size_t(precision < 0 ? 0 : precision) + 330, '\0');
	auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, f, precision);
	buf.resize(r.ec == std::errc() ? size_t(r.ptr - buf.data()) : 0);
	return buf;
}

String Fixed(double v, int decimals)
{
	String s = ToChars(v, std::chars_format::fixed, decimals);
	TrimZeros(s);
	FixNegativeZero(s);
	return s;
}

// Rounds v to `digits` significant digits: mantissa text "d.ddd" (sign included)
// and decimal exponent.
void Scientific(double v, int digits, String& mantissa, int& exponent)
{
	String s = ToChars(v, std::chars_format::scientific, digits - 1);
	size_t e = s.find('e');
	mantissa = s.substr(0, e);
	exponent = std::atoi(s.c_str() + e + 1);
}

String ExpForm(String mantissa, int exponent)
{
	TrimZeros(mantissa);
	FixNegativeZero(mantissa);
	if(mantissa == "0")
		return mantissa;
	return mantissa + "e" + std::to_string(exponent);
}

// --- FormatValues ---

struct Spec {
	String flags;
	int width = -1;
	int precision = -1;
	char type = 0;
};

String Pad(String body, const Spec& spec, bool numeric)
{
	if(spec.width < 0 || int(body.size()) >= spec.width)
		return body;
	size_t n = spec.width - body.size();
	if(spec.flags.find('-') != String::npos)
		return body + String(n, ' ');
	if(numeric && spec.flags.find('0') != String::npos) {
		size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
		return body.insert(at, n, '0');
	}
	return String(n, ' ') + body;
}

String FormatInteger(const Value& v, const Spec& spec)
{
	if(spec.type == 'c')
		return Pad(String(1, char(v.ToInt64())), spec, false);
	String f = "%" + spec.flags;
	if(spec.width >= 0)
		f += std::to_string(spec.width);
	if(spec.precision >= 0)
		f += "." + std::to_string(spec.precision);
	f += "ll";
	f += spec.type == 'i' ? 'd' : spec.type;
	bool isSigned = spec.type == 'd' || spec.type == 'i';
	long long sv = v.ToInt64();
	unsigned long long uv = (unsigned long long)sv;
	int n = isSigned ? std::snprintf(nullptr, 0, f.c_str(), sv) : std::snprintf(nullptr, 0, f.c_str(), uv);
	if(n <= 0)
		return String();
	String out(n + 1, '\0');
	if(isSigned)
		std::snprintf(out.data(), n + 1, f.c_str(), sv);
	else
		std::snprintf(out.data(), n + 1, f.c_str(), uv);
	out.resize(n);
	return out;
}

String FormatReal(const Value& v, const Spec& spec)
{
	// to_chars keeps the point a point whatever the C locale says
	double d = v.ToDouble();
	int precision = spec.precision >= 0 ? spec.precision : 6;
	String body;
	if(!std::isfinite(d))
		body = NonFinite(d);
	else if(spec.type == 'f' || spec.type == 'F')
		body = ToChars(d, std::chars_format::fixed, precision);
	else if(spec.type == 'e' || spec.type == 'E')
		body = ToChars(d, std::chars_format::scientific, precision);
	else
		body = ToChars(d, std::chars_format::general, precision == 0 ? 1 : precision);
	if(spec.type == 'E' || spec.type == 'G')
		for(char& c : body)
			c = std::toupper(static_cast<unsigned char>(c));
	if(body[0] != '-') {
		if(spec.flags.find('+') != String::npos)
			body.insert(0, 1, '+');
		else if(spec.flags.find(' ') != String::npos)
			body.insert(0, 1, ' ');
	}
	return Pad(body, spec, std::isfinite(d));
}

String FormatText(const Value& v, const Spec& spec)
{
	String s = v.ToString();
	if(spec.precision >= 0 && int(s.size()) > spec.precision)
		s.resize(spec.precision);
	return Pad(s, spec, false);
}

// A decimal number at fmt[i], capped where it stops mattering; i moves past its digits.
int ReadCount(std::string_view fmt, size_t& i, int cap)
{
	int n = 0;
	while(i < fmt.size() && IsDigit(fmt[i]) && n < cap)
		n = n * 10 + (fmt[i++] - '0');
	return n;
}

// The argument of the conversion at fmt[i]: the one "%N:" names (i then moves past it),
// else `next`.
size_t ChooseArgument(std::string_view fmt, size_t& i, size_t next)
{
	size_t j = i;
	int n = ReadCount(fmt, j, 1000);
	if(j > i && j < fmt.size() && fmt[j] == ':' && n >= 1) {
		i = j + 1;
		return n - 1;
	}
	return next;
}

// Reads flags, width, precision, length letters and the conversion letter from fmt[i];
// false when they do not end in a conversion letter (i stops where they end).
bool ReadSpec(std::string_view fmt, size_t& i, Spec& spec)
{
	while(i < fmt.size() && std::strchr("-+ 0#", fmt[i]) && fmt[i])
		spec.flags += fmt[i++];
	if(i < fmt.size() && IsDigit(fmt[i]))
		spec.width = ReadCount(fmt, i, 10000);
	if(i < fmt.size() && fmt[i] == '.') {
		i++;
		spec.precision = ReadCount(fmt, i, 10000);
	}
	while(i < fmt.size() && std::strchr("hlLqzjt", fmt[i]) && fmt[i])
		i++;
	if(i >= fmt.size() || !std::strchr("diuxXocfFeEgGs", fmt[i]) || !fmt[i])
		return false;
	spec.type = fmt[i++];
	return true;
}

String FormatArgument(const Value& v, const Spec& spec)
{
	if(spec.type == 's' || !v.IsNumber())
		return FormatText(v, spec);
	if(std::strchr("fFeEgG", spec.type))
		return FormatReal(v, spec);
	return FormatInteger(v, spec);
}

} // namespace

String FormatValues(std::string_view fmt, const std::vector<Value>& args)
{
	String out;
	size_t next = 0; // index of the argument for the next "%" without a number
	size_t i = 0;
	while(i < fmt.size()) {
		char c = fmt[i];
		if(c != '%') {
			out += c;
			i++;
			continue;
		}
		size_t start = i++;
		if(i < fmt.size() && fmt[i] == '%') {
			out += '%';
			i++;
			continue;
		}
		size_t argIndex = ChooseArgument(fmt, i, next);
		Spec spec;
		if(!ReadSpec(fmt, i, spec)) {
			// not a conversion: written as it stands
			out.append(fmt.substr(start, i - start));
			continue;
		}
		next = argIndex + 1;
		if(argIndex < args.size() && !args[argIndex].IsVoid())
			out += FormatArgument(args[argIndex], spec);
	}
	return out;
}

String Sprintf(const char* fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	va_list copy;
	va_copy(copy, ap);
	int n = std::vsnprintf(nullptr, 0, fmt, copy);
	va_end(copy);
	String out;
	if(n > 0) {
		out.resize(n + 1);
		std::vsnprintf(out.data(), n + 1, fmt, ap);
		out.resize(n);
	}
	va_end(ap);
	return out;
}

int LeadingInt(const String& s)
{
	long long v = std::strtoll(s.c_str(), nullptr, 10);
	return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN
	                                           : int(v);
}

double LeadingDouble(const String& s)
{
	static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
	return strtod_l(s.c_str(), nullptr, cLocale);
}

String FormatInt(int64 value)
{
	return std::to_string(value);
}

String FormatIntDec(int64 value, int width, char fill)
{
	String digits = value < 0 ? std::to_string(-(uint64)value) : std::to_string(value);
	String sign = value < 0 ? "-" : "";
	int n = width - int(sign.size() + digits.size());
	if(n <= 0)
		return sign + digits;
	if(fill == '0')
		return sign + String(n, fill) + digits;
	return String(n, fill) + sign + digits;
}

String FormatDouble(double value, int digits, dword flags)
{
	if(!std::isfinite(value))
		return NonFinite(value);
	if(!(flags & FD_REL)) {
		if(std::fabs(value) >= 1e15)
			return FormatDoubleExp(value, 15);
		return Fixed(value, digits < 0 ? 0 : digits > 100 ? 100
		                                                  : digits);
	}
	digits = digits < 1 ? 1 : digits > 17 ? 17
	                                      : digits;
	if(value == 0)
		return "0";
	String mantissa;
	int exponent;
	Scientific(value, digits, mantissa, exponent);
	// the rounded magnitude is at most 0.0001 when its exponent is below -4, or -4
	// with the mantissa exactly 1
	String m = mantissa;
	TrimZeros(m);
	bool tiny = exponent < -4 || (exponent == -4 && (m == "1" || m == "-1"));
	if(tiny || exponent >= (digits > 4 ? digits : 4))
		return ExpForm(mantissa, exponent);
	if(exponent < digits - 1)
		return Fixed(value, digits - 1 - exponent);
	// an integer with more digits than significant ones: the rounded digits, then zeros
	String text;
	for(char c : mantissa)
		if(c != '.')
			text += c;
	return text + String(exponent - (digits - 1), '0');
}

String FormatDoubleExp(double value, int digits, dword)
{
	if(!std::isfinite(value))
		return NonFinite(value);
	digits = digits < 1 ? 1 : digits > 17 ? 17
	                                      : digits;
	String mantissa;
	int exponent;
	Scientific(value, digits, mantissa, exponent);
	return ExpForm(mantissa, exponent);
}

String AsString(double value)
{
	return FormatDouble(value, 10, FD_REL);
}

} // namespace fw
