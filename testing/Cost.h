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

} // namespace fw::testing
