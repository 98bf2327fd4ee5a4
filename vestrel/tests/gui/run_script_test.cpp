// ./run on a machine without a display.
#include <framework/core/FileSystem.h>
#include <framework/gui/testing/Process.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace fw;
using namespace fw::gui_testing;
namespace fs = std::filesystem;

namespace {

// True when a process of process group `group` runs the program `exe`.
bool GroupRuns(pid_t group, const fs::path& exe)
{
	DIR* proc = opendir("/proc");
	if(!proc)
		return false;
	bool found = false;
	while(dirent* e = readdir(proc)) {
		pid_t pid = atoi(e->d_name);
		if(pid <= 0 || getpgid(pid) != group)
			continue;
		std::error_code ec;
		fs::path target = fs::read_symlink(fs::path("/proc") / e->d_name / "exe", ec);
		if(!ec && fs::equivalent(target, exe, ec))
			found = true;
	}
	closedir(proc);
	return found;
}

} // namespace

TEST(RunScript, WithoutADisplayStartsTheProgramUnderXvfbAndSaysSo)
{
	// ./run builds into and starts from build/ of the source tree.
	const fs::path build = fs::path(TALVEX_SOURCE_DIR) / "build";
	std::error_code ec;
	if(!fs::equivalent(build, TALVEX_BINARY_DIR, ec))
		GTEST_SKIP() << "./run uses " << build << ", not this build folder";

	char pattern[] = "/tmp/vestrel-run-XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const String out = String(pattern) + "/out.txt";
	ChildProcess run;
	ASSERT_TRUE(run.Start({TALVEX_SOURCE_DIR "/run"}, pattern, {"DISPLAY="}, out, out));

	const fs::path program = build / "vestrel" / "vestrel";
	bool started = false;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
	while(!started && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		started = GroupRuns(run.Pid(), program);
	}
	// A program that could not open a display would end at once.
	std::this_thread::sleep_for(std::chrono::seconds(1));
	bool stillRunning = GroupRuns(run.Pid(), program);
	run.Kill();
	String text = LoadFile(out);
	fs::remove_all(pattern, ec);

	EXPECT_TRUE(started) << text;
	EXPECT_TRUE(stillRunning) << text;
	EXPECT_NE(text.find("run: no display; starting vestrel under Xvfb"), String::npos) << text;
}
