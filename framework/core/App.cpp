/*
 * Keeps the argument list and exit code in function-local statics, made on first use and shared by
 * all callers.
 */
#include <framework/core/App.h>

namespace fw {

namespace {

std::vector<String>& Arguments()
{
	static std::vector<String> arguments;
	return arguments;
}

int& ExitCode()
{
	static int code = 0;
	return code;
}

} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
	std::vector<String>& a = Arguments();
	a.clear();
	// A null argv gives an empty list; a null entry becomes an empty text.
	for(int i = 1; i < argc && argv; i++)
		a.push_back(argv[i] ? argv[i] : "");
}

const std::vector<String>& CommandLine()
{
	return Arguments();
}

void SetExitCode(int code)
{
	ExitCode() = code;
}

int GetExitCode()
{
	return ExitCode();
}

} // namespace fw
