#pragma once
// Environment variables.
#include <framework/core/String.h>

#include <optional>

namespace fw {

// The value of the environment variable, or "" when it is not set.
String GetEnv(const char* name);
// The value of the environment variable; nullopt when it is not set (a variable may be
// set to the empty text).
std::optional<String> FindEnv(const char* name);

} // namespace fw
