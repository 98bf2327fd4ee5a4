#pragma once
// Where things are on the machine: drives, the current directory, special and shell folders,
// the temporary folder and the Windows and system directories. Failures give "", an empty
// list or false.
#include <framework/core/String.h>

#include <vector>

namespace talvex {

// Every drive root ("/" and the mount points of block devices), each ending in "/".
std::vector<fw::String> ListDrives();

// The current directory; "" when it cannot be read.
fw::String CurrentDirPath();
// True when the current directory was changed to `path`.
bool SetCurrentDirPath(const fw::String& path);

// The shell's folder of a CSIDL number; "" when there is none on this machine.
fw::String SpecialDirPath(int csidl);

// The per-user shell folder `userName`; when that is empty and `machineName` is not, the
// machine-wide one.
fw::String ShellDirFromRegistry(const fw::String& userName, const fw::String& machineName = fw::String());

// The per-user "Personal" shell folder (no machine-wide fallback).
fw::String DocumentsDirPath();
// SpecialDirPath of the startup folder.
fw::String StartupDirPath();
// TEMP, else TMP, else TMPDIR; "" when none is set.
fw::String TempDirPath();

fw::String WindowsDirPath();
fw::String SystemDirPath();

} // namespace talvex
