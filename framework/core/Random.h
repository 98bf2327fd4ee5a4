#pragma once
// Pseudo-random numbers, seeded from the system once in each thread.
#include <framework/core/String.h>

namespace fw {

// The next 32-bit pseudo-random number.
dword Random();

} // namespace fw
