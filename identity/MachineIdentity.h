#pragma once
// The five facts the program reports about the machine, each from a fixed list of sources
// (WMI, then the machine-wide registry, then the OEM information file; the environment).
#include <framework/core/String.h>

namespace talvex {

// Fills the five facts. A source that yields nothing passes the turn to the next one; a fact
// with no source left is "" (or 0 processors), except `serial`, which keeps the caller's
// value when WMI gives none.
void ReadMachineIdentity(fw::String& manufacturer, fw::String& productName,
                         fw::String& biosVersion, int& processorCount, fw::String& serial);

// The text without leading and trailing white space (codes 9 to 13 and 32).
fw::String TrimWhitespace(const fw::String& s);

} // namespace talvex
