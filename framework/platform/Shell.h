#pragma once
// Opening documents with the programs the desktop associates with them (GIO, posix_spawn).
#include <framework/core/String.h>

namespace platform {

// Launches the default application for the file or folder `path` through GIO, as xdg-open
// does. False when the path does not exist or nothing accepted the launch.
bool LaunchDefaultApplication(const fw::String& path);

// The full path of the executable of the default application for the content type that GIO
// guesses from the name of `path`; "" when no application is the default, its executable
// cannot be found, or its command line is more than the program (after an "env NAME=value"
// prefix) with options and the document: started with the document alone, such a command
// (an interpreter and its script, "sh -c ...") would not open it and might run it.
fw::String DefaultApplicationExecutable(const fw::String& path);

// Starts `program` (a full path) with `argument` as its one argument. No shell is involved,
// so the argument reaches the program byte for byte. Returns once the process has started;
// it is reaped in the background when it ends. The caller's descriptors above 2 are not
// passed on.
bool StartProgram(const fw::String& program, const fw::String& argument);

} // namespace platform
