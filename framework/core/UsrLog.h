#pragma once
// The user log: a text file of lines that the program may keep while it runs.
// It is off unless switched on; while off, nothing is written or deleted.
#include <framework/core/String.h>

namespace fw {

// Switches the user log on, appending to the file at `path`.
void ActivateUsrLog(const String& path);
bool IsUsrLogActive();
// Appends the line (and a line feed) when the log is on.
void UsrLog(const char* line);
// When the log is on: deletes its file and switches the log off.
void DeleteUsrLog();

} // namespace fw
