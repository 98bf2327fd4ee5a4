#pragma once
// Waiting for an event with a generous bound, for tests on a loaded machine: the test
// goes on as soon as the event is seen and fails only when it never comes.
#include <framework/core/String.h>

#include <functional>

namespace fw::testing {

// The bound of a wait that a healthy run passes in well under a second.
constexpr int kGenerousWaitMs = 60000;

// Polls `condition` until it holds or `timeoutMs` has passed; its last answer.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kGenerousWaitMs);

// Waits until `path` exists.
bool WaitForFile(const String& path, int timeoutMs = kGenerousWaitMs);

} // namespace fw::testing
