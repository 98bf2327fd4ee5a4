#pragma once
// Dl: holds at most one dynamically loaded library and looks functions up in it.
#include <framework/core/String.h>

namespace talvex {

class Dl {
public:
	Dl() = default;
	// Releases the library; throws Exc "Dl cannot be released" when the loader refuses,
	// unless another exception is already unwinding (then the library simply stays loaded).
	~Dl() noexcept(false);

	// Copying would release the same library twice.
	Dl(const Dl&) = delete;
	Dl& operator=(const Dl&) = delete;

	// Releases the library held so far, then loads `name` (passed to the loader unchanged).
	// False when the new library cannot be loaded (the holder is then empty) or when the old
	// one cannot be released (it stays held and nothing is loaded).
	bool Load(const fw::String& name);

	// The address of the exported function `name`; null when it is missing or nothing is held.
	void* GetFunction(const fw::String& name) const;

private:
	void* handle = nullptr;
};

} // namespace talvex
