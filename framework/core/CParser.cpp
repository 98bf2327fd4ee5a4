#include <framework/core/CParser.h>

#include <framework/core/Format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace fw {

namespace {

bool IsDigit(int c)
{
	return c >= '0' && c <= '9';
}

bool IsIdStart(int c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdChar(int c)
{
	return IsIdStart(c) || IsDigit(c);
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
	if(r.ec == std::errc::result_out_of_range) {
		// from_chars leaves the value alone: tell an underflow from an overflow
		size_t e = number.find_first_of("eE");
		size_t start = number[0] == '-' ? 1 : 0;
		String whole = number.substr(start, std::min(number.find('.'), e) - start);
		bool tiny = e != String::npos ? number[e + 1] == '-'
		                              : whole.find_first_not_of('0') == String::npos;
		double magnitude = tiny ? 0.0 : HUGE_VAL;
		value = number[0] == '-' ? -magnitude : magnitude;
	}
	Spaces();
	return value;
}

} // namespace fw
