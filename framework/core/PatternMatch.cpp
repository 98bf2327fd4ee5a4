#include <framework/core/PatternMatch.h>

#include <framework/core/Text.h>

#include <cstring>

namespace fw {

namespace {

// Length of the UTF-8 character that starts at s (1 for a stray byte).
size_t CharLength(const char* s, const char* end)
{
	size_t n = 1;
	while(s + n < end && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
		n++;
	return n;
}

// Wildcard match of p[0, pn) against s[0, sn); a star is retried one character
// further whenever the rest fails (linear backtracking, no recursion).
bool Match(const char* p, size_t pn, const char* s, size_t sn)
{
	const char* pe = p + pn;
	const char* se = s + sn;
	const char* star = nullptr;
	const char* resume = nullptr;
	while(s < se) {
		if(p < pe && *p == '*') {
			star = ++p;
			resume = s;
		}
		else if(p < pe && *p == '?') {
			p++;
			s += CharLength(s, se);
		}
		else if(p < pe && ToAsciiLower(*p) == ToAsciiLower(*s)) {
			p++;
			s++;
		}
		else if(star) {
			p = star;
			resume += CharLength(resume, se);
			s = resume;
		}
		else
			return false;
	}
	while(p < pe && *p == '*')
		p++;
	return p == pe;
}

} // namespace

bool PatternMatch(const char* pattern, const char* name)
{
	size_t pn = std::strlen(pattern);
	size_t sn = std::strlen(name);
	bool dotless = std::strchr(name, '.') == nullptr;
	if(pn >= 2 && pattern[pn - 2] == '.' && pattern[pn - 1] == '*' && dotless &&
	   Match(pattern, pn - 2, name, sn))
		return true;
	if(pn >= 1 && pattern[pn - 1] == '.')
		return dotless && Match(pattern, pn - 1, name, sn);
	return Match(pattern, pn, name, sn);
}

} // namespace fw
