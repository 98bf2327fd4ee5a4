#pragma once
// Environment variables.
#include <framework/core/String.h>

namespace fw {

// The value of the environment variable, or "" when it is not set.
String GetEnv(const char* name);

} // namespace fw
