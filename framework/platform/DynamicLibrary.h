#pragma once
// The shared-object loader: dlopen, dlsym and dlclose.
#include <framework/core/String.h>

namespace platform {

using LibraryHandle = void*;

// Loads the library `name` with all its symbols bound at once; null when it cannot be loaded.
// An empty name names no library (dlopen would hand out the program itself).
LibraryHandle LoadDynamicLibrary(const fw::String& name);

// The address of the symbol `name` that the library itself exports (not one of the
// libraries it depends on), or null when it has none.
void* DynamicLibraryFunction(LibraryHandle library, const fw::String& name);

// Releases a library that LoadDynamicLibrary gave; false when the loader refuses.
bool FreeDynamicLibrary(LibraryHandle library);

} // namespace platform
