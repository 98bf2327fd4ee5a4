#pragma once
// A private X server for a GUI test program.
#include <framework/core/String.h>

namespace fw::testing {

// Starts Xvfb on a free display (once per process) and points DISPLAY at it; the
// server ends with the process. False, with the reason in `error`, when it cannot start.
bool StartXvfb(String* error = nullptr);

// The display of that server (":N") and the file that holds what it said; "" before.
String XvfbDisplay();
String XvfbLog();

// Starts Xvfb and brings the window system of this process up on it.
bool StartWindowSystem(String* error = nullptr);

} // namespace fw::testing
