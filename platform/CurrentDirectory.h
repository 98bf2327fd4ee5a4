#pragma once
// The process's current directory.
#include <framework/core/String.h>

namespace platform {

// The current directory; "" when it cannot be read (for example longer than PATH_MAX).
fw::String CurrentDirectory();
// True when the current directory is now `path`.
bool ChangeDirectory(const fw::String& path);

} // namespace platform
