#pragma once
// File-name wildcards as the file utilities use them.
#include <framework/core/String.h>

namespace fw {

// True when `name` matches `pattern`: "*" is any run of characters, "?" any one
// character (a whole UTF-8 sequence), ASCII letters compare without regard to case.
// A pattern that ends in "." matches only names without a dot ("*." -> "README");
// one that ends in ".*" also matches a name without any dot ("*.*" -> "README").
bool PatternMatch(const char* pattern, const char* name);
inline bool PatternMatch(const String& pattern, const String& name)
{
	return PatternMatch(pattern.c_str(), name.c_str());
}

} // namespace fw
