#pragma once
// Opening a document with the program the desktop associates with it.
#include <framework/core/String.h>

namespace talvex {

// ShellOpen, and when that fails RunAssociatedProgram. True when a program got the document.
bool OpenWithAssociatedProgram(const char* path);

// Asks the desktop to open the document with its default application. False for a path
// that does not exist or that nothing accepted.
bool ShellOpen(const char* path);

// Starts the program of ProgramForExtension(the path's extension) with the document as its
// one argument, and does not wait for it. True when the process started.
bool RunAssociatedProgram(const char* path);

// The full path of the program associated with the extension ("txt" or ".txt"); "" when
// there is none. Finds it through a short-lived probe file "dummy" + extension in the home
// folder (under another free name when that one is taken); the probe is always removed and
// an existing file is never touched.
fw::String ProgramForExtension(fw::String extension);

} // namespace talvex
