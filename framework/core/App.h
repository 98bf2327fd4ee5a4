#pragma once
// The program's command-line arguments and exit code as the framework keeps them.
#include <framework/core/String.h>

#include <vector>

namespace fw {

// Stores argv[1] .. argv[argc - 1] as the argument list (the program name is not part of it).
void SetCommandLine(int argc, const char* const* argv);
const std::vector<String>& CommandLine();

// The code the process exits with; 0 unless set.
void SetExitCode(int code);
int GetExitCode();

} // namespace fw
