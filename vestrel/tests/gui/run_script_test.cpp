// ./run on a machine without a display.
#include <framework/core/FileSystem.h>
#include <testing/BuildPaths.h>
#include <testing/Process.h>
#include <testing/TempFolder.h>
#include <testing/Wait.h>
#include <testing/Windows.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace fw;
using namespace fw::testing;
namespace fs = std::filesystem;

namespace {

// Whether process `pid` runs the program `exe`.
bool Runs(pid_t pid, const fs::path& exe)
{
	std::error_code ec;
	fs::path target = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", ec);
	return !ec && fs::equivalent(target, exe, ec);
}

// The parent of process `pid`; 0 when it is gone.
pid_t ParentOf(pid_t pid)
{
	String stat = LoadFile("/proc/" + std::to_string(pid) + "/stat");
	// "pid (name) state ppid ...": the name may hold spaces and parentheses.
	size_t end = stat.rfind(')');
	return end == String::npos ? 0 : atoi(stat.c_str() + end + 4);
}

// The process of process group `group` that runs the program `exe`, started by
// xvfb-run; 0 when none does. GLib forks the program to start helpers (dbus-launch),
// and such a child runs the program too until it has exec'd, or for good when the
// helper is not installed.
pid_t ProgramInGroup(pid_t group, const fs::path& exe)
{
	DIR* proc = opendir("/proc");
	if(!proc)
		return 0;
	pid_t found = 0;
	while(dirent* e = readdir(proc)) {
		pid_t pid = atoi(e->d_name);
		if(pid > 0 && getpgid(pid) == group && Runs(pid, exe) && !Runs(ParentOf(pid), exe))
			found = pid;
	}
	closedir(proc);
	return found;
}

// The variable `name` of the environment of process `pid`; "" when it has none.
String EnvironmentOf(pid_t pid, const String& name)
{
	String all = LoadFile("/proc/" + std::to_string(pid) + "/environ");
	for(size_t at = 0; at < all.size();) {
		size_t end = all.find('\0', at);
		if(end == String::npos)
			end = all.size();
		if(all.compare(at, name.size() + 1, name + "=") == 0)
			return all.substr(at + name.size() + 1, end - at - name.size() - 1);
		at = end + 1;
	}
	return "";
}

// The lock file of X display `display` (":N") and the server process it names (0: none).
String LockFile(const String& display)
{
	return display.size() > 1 && display[0] == ':' ? "/tmp/.X" + display.substr(1) + "-lock" : "";
}
int LockHolder(const String& lockFile)
{
	return lockFile.empty() ? 0 : atoi(LoadFile(lockFile).c_str());
}

} // namespace

TEST(RunScript, WithoutADisplayStartsTheProgramUnderXvfbAndSaysSo)
{
	// ./run builds into and starts from build/ of the source tree.
	const fs::path build = fs::path(fw::testing::SourcePath("build"));
	std::error_code ec;
	if(!fs::equivalent(build, fw::testing::BuildPath(), ec))
		GTEST_SKIP() << "./run uses " << build << ", not this build folder";

	TempFolder tmp;
	const String out = tmp / "out.txt";
	ChildProcess run;
	ASSERT_TRUE(run.Start({fw::testing::SourcePath("run")}, tmp.Path(), {"DISPLAY="}, out, out));

	const fs::path program = build / "vestrel" / "vestrel";
	// The program counts once its environment names the display and the authority file:
	// during its execve the exe link already names it while its new environment cannot be
	// read yet.
	pid_t started = 0;
	String authority, display, lockFile;
	WaitUntil([&] {
		const pid_t pid = ProgramInGroup(run.Pid(), program);
		if(pid == 0)
			return false;
		authority = EnvironmentOf(pid, "XAUTHORITY");
		display = EnvironmentOf(pid, "DISPLAY");
		if(authority.empty() || display.empty())
			return false;
		started = pid;
		return true;
	},
	          120000);
	// What xvfb-run made for the program: a folder with the authority file and the server.
	int server = 0;
	bool stillRunning = false;
	if(started) {
		lockFile = LockFile(display);
		server = LockHolder(lockFile);
		// The program has opened that display once its window is there; one that could
		// not open it would have ended instead.
		bool windowShown = false;
		WaitUntil([&] {
			windowShown = !VisibleWindows("Vestrel program", nullptr,
			                              {"DISPLAY=" + display, "XAUTHORITY=" + authority})
			                   .empty();
			return windowShown || !Runs(started, program);
		});
		stillRunning = windowShown && Runs(started, program);
	}
	// Only the program is stopped, so that xvfb-run removes its server and its folder.
	int code = -1;
	bool ended = false;
	if(started) {
		kill(started, SIGTERM);
		ended = run.Wait(60000, code);
	}
	run.Kill();
	String text = LoadFile(out);

	EXPECT_TRUE(started) << text;
	EXPECT_TRUE(stillRunning) << text;
	EXPECT_TRUE(ended) << "./run did not end after the program was stopped";
	// xvfb-run hands back how the program ended; 5 would mean its clean-up failed and
	// left the server running.
	if(ended) {
		EXPECT_EQ(code, 128 + SIGTERM) << text;
	}
	EXPECT_NE(text.find("run: no display; starting vestrel under Xvfb"), String::npos) << text;
	// Nothing of it is left behind (the display may since serve another server).
	EXPECT_FALSE(authority.empty());
	EXPECT_NE(server, 0);
	if(!authority.empty()) {
		EXPECT_FALSE(fs::exists(fs::path(authority).parent_path())) << "left behind: " << authority;
	}
	if(server != 0) {
		EXPECT_NE(LockHolder(lockFile), server) << "left behind: " << lockFile;
	}
}
