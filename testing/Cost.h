#pragma once
// What a call costs, for tests that bound it by the size of its input: the memory the
// process took, and how the CPU time grows when the input doubles. Neither is a
// wall-clock bound.
#include <framework/core/String.h>

#include <functional>

namespace fw::testing {

// The largest resident size the process has had so far, in bytes. It never falls, so
// a test compares it before and after the call it bounds.
int64 PeakResidentBytes();

// How many times longer `work(4 * n)` takes than `work(n)` in CPU time on this
// thread, the least of three runs of each: about 4 for linear work, 16 for quadratic.
double GrowthOverTwoDoublings(const std::function<void(size_t n)>& work, size_t n);

// Runs `body` in a child process whose address space is held to `bytes` (not under a
// sanitizer, which reserves far more than that for itself) and gives back the text it
// returned, or a description of how the child ended: a call without a bound on what it
// reads fails its test instead of the machine.
String InLimitedChild(size_t bytes, const std::function<String()>& body);

} // namespace fw::testing
