#include <framework/core/Text.h>
#include <framework/core/Utf.h>

namespace fw {

namespace {

// One-to-one letter pairs: returns the other case of c, or c when it has none.
// upper == true asks for the upper-case form.
int CaseMap(int c, bool upper)
{
	auto range = [&](int lo, int hi, int delta) -> int {
		// lo..hi is the upper-case range, lo+delta..hi+delta the lower-case one
		if(upper && c >= lo + delta && c <= hi + delta)
			return c - delta;
		if(!upper && c >= lo && c <= hi)
			return c + delta;
		return -1;
	};
	auto pairs = [&](int lo, int hi, int upperParity) -> int {
		// alternating upper/lower pairs in lo..hi; upper letters have the given parity
		if(c < lo || c > hi)
			return -1;
		bool isUpper = (c & 1) == upperParity;
		if(upper && !isUpper)
			return c - 1;
		if(!upper && isUpper && c + 1 <= hi)
			return c + 1;
		return c;
	};
	int r;
	if((r = range('A', 'Z', 32)) >= 0)
		return r;
	if(c < 0x80)
		return c;
	if(c != 0xD7 && c != 0xF7 && (r = range(0xC0, 0xDE, 32)) >= 0)
		return r;
	if(upper && c == 0xFF)
		return 0x178;
	if(!upper && c == 0x178)
		return 0xFF;
	if((r = pairs(0x100, 0x12F, 0)) >= 0)
		return r;
	if((r = pairs(0x132, 0x137, 0)) >= 0)
		return r;
	if((r = pairs(0x139, 0x148, 1)) >= 0)
		return r;
	if((r = pairs(0x14A, 0x177, 0)) >= 0)
		return r;
	if((r = pairs(0x179, 0x17E, 1)) >= 0)
		return r;
	if(upper && c == 0x3C2)
		return 0x3A3; // final sigma
	if(c != 0x3A2 && c != 0x3C2 && (r = range(0x391, 0x3A9, 32)) >= 0)
		return r;
	if((r = range(0x410, 0x42F, 32)) >= 0)
		return r;
	if((r = range(0x400, 0x40F, 80)) >= 0)
		return r;
	return c;
}

String MapCase(const String& s, bool upper)
{
	String out;
	out.reserve(s.size());
	for(size_t i = 0; i < s.size();) {
		char32_t c;
		int n = Utf8CharAt(s.data() + i, s.size() - i, c);
		if(n == 0) {
			out += s[i++];
			continue;
		}
		int m = CaseMap(int(c), upper);
		if(m == int(c))
			out.append(s, i, n);
		else
			AppendUtf8(out, char32_t(m));
		i += n;
	}
	return out;
}

} // namespace

bool IsSpace(int c)
{
	return (c >= 9 && c <= 13) || c == 32;
}

bool IsAlNum(int c)
{
	return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int ToLower(int c)
{
	return CaseMap(c, false);
}

int ToUpper(int c)
{
	return CaseMap(c, true);
}

bool IsUpper(int c)
{
	return CaseMap(c, false) != c;
}

bool IsLower(int c)
{
	// sharp s has no single upper-case letter but is a lower-case one
	return CaseMap(c, true) != c || c == 0xDF;
}

String ToLower(const String& s)
{
	return MapCase(s, false);
}

String ToUpper(const String& s)
{
	return MapCase(s, true);
}

String ToAsciiLower(const String& s)
{
	String r = s;
	for(char& c : r)
		c = ToAsciiLower(c);
	return r;
}

bool EqualsAsciiNoCase(const String& a, const String& b)
{
	if(a.size() != b.size())
		return false;
	for(size_t i = 0; i < a.size(); i++)
		if(ToAsciiLower(a[i]) != ToAsciiLower(b[i]))
			return false;
	return true;
}

String TrimLeft(const String& s)
{
	size_t i = 0;
	while(i < s.size() && IsSpace(static_cast<unsigned char>(s[i])))
		i++;
	return s.substr(i);
}

String TrimRight(const String& s)
{
	size_t n = s.size();
	while(n > 0 && IsSpace(static_cast<unsigned char>(s[n - 1])))
		n--;
	return s.substr(0, n);
}

} // namespace fw
