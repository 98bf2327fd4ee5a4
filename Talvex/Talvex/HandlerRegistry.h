#pragma once
// The process-wide list of named open/close pairs, and a handle that opens a resource
// through one of them and closes it through the same one.
#include <framework/core/String.h>

#include <functional>
#include <vector>

namespace talvex {

struct HandlerEntry {
	fw::String name;           // "" marks the default entry
	std::function<int()> open; // returns the handle; 0 means nothing was opened
	std::function<void(int)> close;
};

// The list that users fill before opening handles. Searched from the front: of two entries
// with the same name only the first is used. Not guarded for use from several threads.
std::vector<HandlerEntry>& HandlerRegistry();

class RegisteredHandle {
public:
	RegisteredHandle() = default;
	~RegisteredHandle();

	// Copying would close the same resource twice.
	RegisteredHandle(const RegisteredHandle&) = delete;
	RegisteredHandle& operator=(const RegisteredHandle&) = delete;

	// Closes what is open, then opens through the entry named exactly `name` (true) or,
	// when there is none, through the default entry (false, but the resource is open: see
	// GetHandle). False with nothing opened when neither exists or `name` is null.
	bool Open(const char* name);

	// Closes through the entry that opened the handle, or the default entry when that one is
	// gone; with no matching entry at all the handle keeps its value.
	void Close();

	int GetHandle() const { return handle; }

private:
	int handle = 0;
	fw::String name;
};

} // namespace talvex
