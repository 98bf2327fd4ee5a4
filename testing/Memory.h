#pragma once
// The memory a test process has used, for tests that bound what an input may cost.
#include <framework/core/String.h>

namespace fw::testing {

// The largest resident size the process has had so far, in bytes. It never falls, so
// a test compares it before and after the call it bounds.
int64 PeakResidentBytes();

} // namespace fw::testing
