#include <framework/core/CParser.h>

#include <framework/core/Format.h>
#include <framework/core/Text.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace fw {

namespace {

bool IsIdStart(int c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdChar(int c)
{
	return IsIdStart(c) || IsDigit(c);
}

// The value of a number text that a double cannot hold: an infinity when its
// magnitude is at least 1, else zero, both with the text's sign. The magnitude is
// told by the decimal exponent of the first significant digit, so "1000...e-50"
// overflows and "0.000...1e100" underflows, whatever the exponent's own sign.
double OutOfRangeValue(const String& number)
{
	bool negative = number[0] == '-';
	size_t e = number.find_first_of("eE");
	String mantissa = number.substr(negative ? 1 : 0, e == String::npos ? String::npos : e - (negative ? 1 : 0));
	size_t point = std::min(mantissa.find('.'), mantissa.size());
	size_t first = mantissa.find_first_not_of("0.");
	// position of the first significant digit relative to the units digit
	long long magnitude = 0;
	if(first != String::npos)
		magnitude = first < point ? (long long)(point - first) - 1 : -(long long)(first - point);
	long long exponent = 0;
	if(e != String::npos) {
		size_t i = e + 1;
		bool down = number[i] == '-';
		if(number[i] == '-' || number[i] == '+')
			i++;
		for(; i < number.size(); i++)
			exponent = std::min(exponent * 10 + (number[i] - '0'), 1000000000LL); // saturates
		if(down)
			exponent = -exponent;
	}
	double result = magnitude + exponent >= 0 ? HUGE_VAL : 0.0;
	return negative ? -result : result;
}

} // namespace

CParser::CParser(String text) : text(std::move(text))
{
	Spaces();
}

int CParser::Peek(size_t offset) const
{
	size_t i = pos + offset;
	return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

void CParser::Spaces()
{
	for(;;) {
		int c = Peek();
		if(c >= 1 && c <= 32) {
			if(c == '\n') {
				line++;
				lineStart = pos + 1;
			}
			pos++;
		}
		else if(c == '/' && Peek(1) == '/') {
			while(pos < text.size() && text[pos] != '\n')
				pos++;
		}
		else if(c == '/' && Peek(1) == '*') {
			pos += 2;
			while(pos < text.size() && !(text[pos] == '*' && Peek(1) == '/')) {
				if(text[pos] == '\n') {
					line++;
					lineStart = pos + 1;
				}
				pos++;
			}
			pos = pos < text.size() ? pos + 2 : pos; // an unclosed comment runs to the end
		}
		else
			return;
	}
}

int CParser::GetColumn() const
{
	int column = 1;
	for(size_t i = lineStart; i < pos && i < text.size(); i++)
		column = text[i] == '\t' ? (column - 1) / 4 * 4 + 5 : column + 1;
	return column;
}

void CParser::ThrowError(const String& message) const
{
	throw Error(Format("(%d,%d): ", line, GetColumn()) + message);
}

bool CParser::Char(char c)
{
	if(IsEof() || text[pos] != c)
		return false;
	pos++;
	Spaces();
	return true;
}

bool CParser::Id(const char* id)
{
	String s = id;
	if(s.empty() || text.compare(pos, s.size(), s) != 0 || IsIdChar(Peek(s.size())))
		return false;
	pos += s.size();
	Spaces();
	return true;
}

bool CParser::IsId() const
{
	return IsIdStart(Peek());
}

String CParser::ReadId()
{
	if(!IsId())
		ThrowError("missing identifier");
	size_t start = pos;
	while(IsIdChar(Peek()))
		pos++;
	String id = text.substr(start, pos - start);
	Spaces();
	return id;
}

void CParser::PassChar(char c)
{
	if(!Char(c))
		ThrowError(String("missing '") + c + "'");
}

double CParser::ReadDouble()
{
	String number;
	if(Peek() == '-' || Peek() == '+') {
		if(Peek() == '-')
			number += '-';
		pos++;
		Spaces();
	}
	if(!IsDigit(Peek()))
		ThrowError("missing number");
	while(IsDigit(Peek()))
		number += char(text[pos++]);
	if(Peek() == '.') {
		number += char(text[pos++]);
		while(IsDigit(Peek()))
			number += char(text[pos++]);
	}
	if(Peek() == 'e' || Peek() == 'E') {
		// only an exponent with digits belongs to the number
		size_t k = 1;
		if(Peek(k) == '-' || Peek(k) == '+')
			k++;
		if(IsDigit(Peek(k))) {
			number += text.substr(pos, k);
			pos += k;
			while(IsDigit(Peek()))
				number += char(text[pos++]);
		}
	}
	double value = 0;
	auto r = std::from_chars(number.data(), number.data() + number.size(), value);
	if(r.ec == std::errc::result_out_of_range)
		value = OutOfRangeValue(number); // from_chars leaves the value alone
	Spaces();
	return value;
}

} // namespace fw
