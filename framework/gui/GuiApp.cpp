#include <framework/gui/GuiApp.h>

#include <framework/core/App.h>
#include <framework/core/UsrLog.h>
#include <framework/gui/Ctrl.h>

#include <cstdio>

namespace fw {

int RunGuiApp(int argc, char** argv, void (*body)())
{
	if(!Ctrl::InitWindowSystem(argc, argv)) {
		std::fprintf(stderr, "%s: cannot open the display\n", argc > 0 ? argv[0] : "program");
		return 1;
	}
	// On this platform the command line arrives already split into words.
	SetCommandLine(argc, argv);
	// The environment needs no loading here: GetEnv reads the process's own.
	body();
	Ctrl::CloseTopCtrls();
	// Both act only while the user log is on.
	UsrLog("---------- About to delete this log...");
	DeleteUsrLog();
	Ctrl::ExitWindowSystem();
	// Nothing in this framework asks whether the main body has ended, so there is no mark
	// to set here before the exit code is handed back.
	return GetExitCode();
}

} // namespace fw
