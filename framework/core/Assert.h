#pragma once
// The framework's assertion: in debug builds a false condition writes
// "Assertion failed: <condition>" with the source position and aborts; in release
// builds (NDEBUG) the condition is not evaluated.
#include <cstdio>
#include <cstdlib>

namespace fw::detail {

[[noreturn]] inline void AssertFailed(const char* condition, const char* file, int line)
{
	std::fprintf(stderr, "%s:%d: Assertion failed: %s\n", file, line, condition);
	std::abort();
}

} // namespace fw::detail

// ASSERT_TEXT reports `text` as the condition, for checks whose message is fixed
// apart from how the condition is spelled in the code.
#ifdef NDEBUG
#define ASSERT(condition) ((void)0)
#define ASSERT_TEXT(condition, text) ((void)0)
#else
#define ASSERT(condition) \
	((condition) ? (void)0 : ::fw::detail::AssertFailed(#condition, __FILE__, __LINE__))
#define ASSERT_TEXT(condition, text) \
	((condition) ? (void)0 : ::fw::detail::AssertFailed(text, __FILE__, __LINE__))
#endif
