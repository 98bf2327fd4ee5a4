#pragma once
// The test seam for files the platform reads (/sys, /proc, /etc, the XDG files).
// Production code never changes the root; it is "/" unless a test sets another.
#include <framework/core/String.h>

namespace platform {

// The path at which the platform reads the absolute system path `path` ("/sys/...").
fw::String SystemFile(const fw::String& path);

// Sets the folder that stands for "/" in SystemFile; "" or "/" restores the real root.
void SetSystemRootForTesting(const fw::String& root);
const fw::String& SystemRoot();

// Sets the system root for the lifetime of the object, then restores the previous one.
class ScopedSystemRoot {
public:
	explicit ScopedSystemRoot(const fw::String& root);
	~ScopedSystemRoot();
	ScopedSystemRoot(const ScopedSystemRoot&) = delete;
	ScopedSystemRoot& operator=(const ScopedSystemRoot&) = delete;

private:
	fw::String previous;
};

} // namespace platform
