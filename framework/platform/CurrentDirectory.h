#pragma once
// Changing the process's current directory (the framework's GetCurrentDirectory reads it).
#include <framework/core/String.h>

namespace platform {

// True when the current directory is now `path`.
bool ChangeDirectory(const fw::String& path);

} // namespace platform
