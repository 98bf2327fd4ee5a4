#pragma once
// Pseudo-random numbers for the process, seeded once from the system.
#include <framework/core/String.h>

namespace fw {

// The next 32-bit pseudo-random number.
dword Random();

} // namespace fw
