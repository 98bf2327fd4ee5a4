#include <framework/core/PatternMatch.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(PatternMatch, Wildcards)
{
	struct Row {
		const char* pattern;
		const char* name;
		bool match;
	};
	const Row rows[] = {
		{"*", "anything.txt", true},
		{"*", "", true},
		{"*.cpp", "main.cpp", true},
		{"*.cpp", "MAIN.CPP", true}, // letters without regard to case
		{"*.cpp", "main.cpp.bak", false},
		{"*.cpp", "main.h", false},
		{"test*", "test1.cpp", true},
		{"test*", "atest", false},
		{"?.txt", "a.txt", true},
		{"?.txt", "ab.txt", false},
		{"?.txt", "\xC3\xA9.txt", true}, // one character, two bytes
		{"a*b*c", "axxbyyc", true},
		{"a*b*c", "axxbyy", false},
		{"*aab", "aaab", true}, // a star must be retried further on
		{"*.tpp", "Src.TPP", true},
		{"*.*", "README", true}, // ".*" also takes a name without a dot
		{"*.*", "a.b", true},
		{"abc.*", "abc", true},
		{"abc.*", "abcd", false},
		{"*.", "README", true}, // "." at the end: names without a dot only
		{"*.", "a.b", false},
		{"*/.svn", "/src/.svn", true},
		{".svn", "/src/.svn", false},
		{"x", "X", true},
		{"K\xC3\xB6ln", "K\xC3\xB6ln", true},
		{"", "", true},
		{"", "a", false},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(String(r.pattern) + " ~ " + r.name);
		EXPECT_EQ(PatternMatch(r.pattern, r.name), r.match);
	}
}
