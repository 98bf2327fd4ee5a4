#include <framework/core/Text.h>
#include <framework/core/Utf.h>

namespace fw {

namespace {

// The letters that have one other case, as runs of upper-case letters: from `first` to
// `last` in steps of `step` (1 for a block, 2 where upper and lower case alternate), each
// with its lower-case letter at upper + `offset`. Anything outside the runs has no case
// of its own here.
struct CaseRun {
	int first, last, step, offset;
};

constexpr CaseRun caseRuns[] = {
	{'A', 'Z', 1, 32},
	{0xC0, 0xD6, 1, 32}, // Latin-1 letters, the multiplication sign excluded
	{0xD8, 0xDE, 1, 32},
	{0x100, 0x12E, 2, 1}, // Latin Extended-A
	{0x132, 0x136, 2, 1},
	{0x139, 0x147, 2, 1},
	{0x14A, 0x176, 2, 1},
	{0x178, 0x178, 1, 0xFF - 0x178}, // Y with diaeresis, whose small letter is in Latin-1
	{0x179, 0x17D, 2, 1},
	{0x391, 0x3A1, 1, 32}, // Greek, around the unassigned 0x3A2
	{0x3A3, 0x3A9, 1, 32},
	{0x400, 0x40F, 1, 80}, // Cyrillic
	{0x410, 0x42F, 1, 32},
};

bool InRun(const CaseRun& run, int c)
{
	return c >= run.first && c <= run.last && (c - run.first) % run.step == 0;
}

// Returns the other case of c, or c when it has none; upper == true asks for the
// upper-case form.
int CaseMap(int c, bool upper)
{
	if(upper && c == 0x3C2)
		return 0x3A3; // final sigma: its upper case is sigma, whose lower case is 0x3C3
	for(const CaseRun& run : caseRuns) {
		if(!upper && InRun(run, c))
			return c + run.offset;
		if(upper && InRun(run, c - run.offset))
			return c - run.offset;
	}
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
