#include <testing/Xvfb.h>

#include <framework/core/FileSystem.h>
#include <framework/gui/Ctrl.h>
#include <testing/BuildPaths.h>
#include <testing/Process.h>
#include <testing/Wait.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

// GTK, fontconfig and GLib keep caches for the life of the process; they are not leaks
// of this project's code.
extern "C" const char* __lsan_default_suppressions()
{
	static const char suppressions[] =
		"leak:libfontconfig\nleak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\n"
		"leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libgio-2.0\nleak:libX11\n";
	return suppressions;
}

namespace fw::testing {

namespace {

pid_t serverPid = 0;
String display;
String startError;
String logPath;

void StopServer()
{
	if(serverPid > 0) {
		kill(serverPid, SIGTERM);
		waitpid(serverPid, nullptr, 0);
		serverPid = 0;
	}
}

// The program `name` as found on PATH; "" when it is not there.
String FindOnPath(const char* name)
{
	const char* path = std::getenv("PATH");
	String folders = path && *path ? path : "/usr/bin:/bin";
	for(size_t start = 0; start <= folders.size();) {
		size_t end = folders.find(':', start);
		if(end == String::npos)
			end = folders.size();
		String folder = folders.substr(start, end - start);
		String file = (folder.empty() ? String(".") : folder) + "/" + name;
		if(access(file.c_str(), X_OK) == 0)
			return file;
		start = end + 1;
	}
	return String();
}

bool Start()
{
	String program = FindOnPath("Xvfb");
	if(program.empty()) {
		startError = "Xvfb is not on PATH";
		return false;
	}
	int fds[2];
	if(pipe2(fds, O_CLOEXEC) != 0) {
		startError = "pipe failed";
		return false;
	}
	// What the server says goes to a file in the build folder, for a test that fails;
	// named after the test program.
	logPath = BuildPath("testing/logs/xvfb-" + std::to_string(getpid()) + ".log");
	mkdir(BuildPath("testing/logs").c_str(), 0755);
	int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if(log < 0)
		log = open("/dev/null", O_WRONLY | O_CLOEXEC);
	// Everything the child needs is made here: another thread may hold the allocator's
	// lock at the fork, so the child calls only async-signal-safe functions.
	// -noreset: the server keeps its state when its last client leaves, so that a probe
	// that connects and goes does not make the next client meet a reset.
	String fdText = std::to_string(fds[1]);
	const char* args[] = {"Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24",
	                      "-nolisten", "tcp", "-noreset", nullptr};
	pid_t pid = fork();
	if(pid < 0) {
		close(fds[0]);
		close(fds[1]);
		close(log);
		startError = "fork failed";
		return false;
	}
	if(pid == 0) {
		// The server must not outlive a test program that crashes or is killed.
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		fcntl(fds[1], F_SETFD, 0); // Xvfb inherits the pipe it writes the display to
		dup2(log, 1);
		dup2(log, 2);
		execv(program.c_str(), const_cast<char* const*>(args));
		_exit(127);
	}
	close(log);
	close(fds[1]);
	serverPid = pid;
	atexit(StopServer);
	// Xvfb writes its display number once it accepts connections.
	String number;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while(number.empty() || number.back() != '\n') {
		auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
		int left = static_cast<int>(wait.count());
		pollfd p{fds[0], POLLIN, 0};
		char c;
		if(left <= 0 || poll(&p, 1, left) <= 0 || read(fds[0], &c, 1) != 1) {
			close(fds[0]);
			StopServer();
			startError = "Xvfb did not start";
			return false;
		}
		number += c;
	}
	close(fds[0]);
	number.pop_back();
	display = ":" + number;
	// The number is written as the server starts to listen; a window manager started at
	// once has been seen to fail to open the display, so the display is handed out only
	// once a client has opened it.
	bool opened = WaitUntil([] {
		return RunCommand({"xprop", "-display", display, "-root", "-len", "0", "_NET_SUPPORTING_WM_CHECK"}, 20000).exitCode == 0;
	});
	if(!opened) {
		StopServer();
		startError = "no client could open " + display + ":\n" + LoadFile(logPath);
		return false;
	}
	setenv("DISPLAY", display.c_str(), 1);
	// No accessibility bus in the test session.
	setenv("NO_AT_BRIDGE", "1", 1);
	setenv("GDK_BACKEND", "x11", 1);
	return true;
}

} // namespace

bool StartXvfb(String* error)
{
	static bool started = Start();
	if(!started && error)
		*error = startError;
	return started;
}

String XvfbDisplay()
{
	return display;
}

String XvfbLog()
{
	return logPath;
}

bool StartWindowSystem(String* error)
{
	if(!StartXvfb(error))
		return false;
	int argc = 1;
	static char name[] = "test";
	static char* args[] = {name, nullptr};
	char** argv = args;
	if(!Ctrl::InitWindowSystem(argc, argv)) {
		if(error)
			*error = "GTK cannot open " + display;
		return false;
	}
	return true;
}

} // namespace fw::testing
