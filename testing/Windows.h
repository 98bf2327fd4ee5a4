#pragma once
// The windows on the test's X server, as xdotool sees them.
#include <framework/core/String.h>

#include <vector>

namespace fw::testing {

// The ids of the visible windows whose name is exactly `name`. `environment`
// ("NAME=value") reaches another display (DISPLAY, XAUTHORITY). `answered` becomes false
// when xdotool did not answer in time: the list is then unknown, not empty.
std::vector<String> VisibleWindows(const String& name, bool* answered = nullptr,
                                   const std::vector<String>& environment = {});

// Waits until exactly one visible window called `name` other than `previous` exists;
// its id, or "" when none came within `timeoutMs`.
String WaitForWindow(const String& name, const String& previous, int timeoutMs);

// Waits until the window `id` called `name` is no longer visible.
bool WaitUntilWindowGone(const String& name, const String& id, int timeoutMs);

} // namespace fw::testing
