#include <framework/gui/GuiApp.h>

#include <framework/gui/Ctrl.h>

#include <cstdio>
#include <vector>

namespace fw {

namespace {

// until framework/core has the command line, the user log and the exit code
std::vector<String> commandLine;
bool usrLogOn = false;
void UsrLog(const char*) {}
void DeleteUsrLog() {}
int GetExitCode() { return 0; }

void StoreCommandLine(int argc, char** argv)
{
	// On this platform the command line arrives already split into words.
	commandLine.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace

int RunGuiApp(int argc, char** argv, void (*body)())
{
	if(!Ctrl::InitWindowSystem(argc, argv)) {
		std::fprintf(stderr, "%s: cannot open the display\n", argc > 0 ? argv[0] : "program");
		return 1;
	}
	StoreCommandLine(argc, argv);
	// The environment needs no loading here: GetEnv reads the process's own.
	body();
	Ctrl::CloseTopCtrls();
	if(usrLogOn) {
		UsrLog("---------- About to delete this log...");
		DeleteUsrLog();
	}
	Ctrl::ExitWindowSystem();
	return GetExitCode();
}

} // namespace fw
