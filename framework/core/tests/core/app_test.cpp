/*
 * Tests the process-wide command line, exit code and user log. The exit code and the log are
 * shared by every test, so each test puts them back: the exit code goes to 0 again, and the log is
 * deleted, which also switches it off.
 */
#include <framework/core/App.h>
#include <framework/core/UsrLog.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace fw;

TEST(App, CommandLineListLeavesOutTheProgramName)
{
	const char* argv[] = {"/usr/bin/vestrel", "--export-tr", "two words", ""};
	// argc counts argv[0], so 4 gives three arguments, the last of them empty, and 1 gives none.
	SetCommandLine(4, argv);
	EXPECT_EQ(CommandLine(), (std::vector<String>{"--export-tr", "two words", ""}));
	SetCommandLine(1, argv);
	EXPECT_TRUE(CommandLine().empty());
}

TEST(App, ExitCodeIsZeroUntilSet)
{
	EXPECT_EQ(GetExitCode(), 0);
	SetExitCode(3);
	EXPECT_EQ(GetExitCode(), 3);
	SetExitCode(0);
}

namespace {

String TempPath(const char* name)
{
	// The process id keeps runs of the test binary in separate processes from sharing one file.
	return ::testing::TempDir() + name + std::to_string(::getpid());
}

bool Exists(const String& path)
{
	return std::ifstream(path).good();
}

} // namespace

TEST(UsrLog, OffByDefaultWritesAndDeletesNothing)
{
	ASSERT_FALSE(IsUsrLogActive());
	UsrLog("---------- About to delete this log...");
	DeleteUsrLog(); // no log: nothing to delete, nothing fails
	EXPECT_FALSE(IsUsrLogActive());
}

TEST(UsrLog, WhenOnAppendsLinesThenDeletesTheFile)
{
	String path = TempPath("usrlog");
	std::remove(path.c_str());
	ActivateUsrLog(path);
	ASSERT_TRUE(IsUsrLogActive());
	UsrLog("first");
	UsrLog("---------- About to delete this log...");
	std::ifstream in(path);
	std::stringstream content;
	content << in.rdbuf();
	EXPECT_EQ(content.str(), "first\n---------- About to delete this log...\n");
	DeleteUsrLog();
	EXPECT_FALSE(Exists(path));
	EXPECT_FALSE(IsUsrLogActive());
	UsrLog("after"); // switched off again: no new file
	EXPECT_FALSE(Exists(path));
}
