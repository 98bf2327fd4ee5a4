#include <framework/core/FileSystem.h>
#include <testing/Process.h>
#include <testing/TempFolder.h>
#include <testing/Wait.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace fw::testing {
namespace {

// More than a pipe holds in each direction: a helper that writes all input before it
// reads any output would wait for ever on `cat`.
TEST(RunProgram, LargeInputAndOutputFlowTogether)
{
	String input;
	for(int i = 0; input.size() < 4 * 1024 * 1024; i++)
		input += std::to_string(i) + "\n";
	ProgramResult r = RunProgram({"cat"}, "", input);
	EXPECT_TRUE(r.started);
	EXPECT_EQ(r.exitCode, 0);
	EXPECT_TRUE(r.output == input) << r.output.size() << " of " << input.size() << " bytes came back";
}

TEST(RunProgram, RunsInTheFolderAndReportsTheExitCode)
{
	TempFolder tmp;
	ProgramResult r = RunProgram({"sh", "-c", "pwd; exit 3"}, tmp.Path());
	EXPECT_EQ(r.output, tmp.Path() + "\n");
	EXPECT_EQ(r.exitCode, 3);
}

TEST(RunProgram, AProgramThatStopsReadingDoesNotEndTheTest)
{
	ProgramResult r = RunProgram({"sh", "-c", "exit 0"}, "", String(1 << 20, 'x'));
	EXPECT_TRUE(r.started);
	EXPECT_EQ(r.exitCode, 0);
}

TEST(RunProgram, NothingToRunIsReportedAsNotStarted)
{
	ProgramResult r = RunProgram({});
	EXPECT_FALSE(r.started);
	EXPECT_EQ(r.exitCode, -1);
	EXPECT_EQ(RunProgram({"/nonexistent/program"}).exitCode, 127);
}

// Runs a program from a process that may make no other: its user's process limit is 0
// (root is exempt from the limit, so a root process first becomes nobody). Ends this
// process with 0 when the run was reported as not started.
[[noreturn]] void RunWithoutNewProcesses()
{
	if(geteuid() == 0 && setuid(65534) != 0)
		_exit(2);
	rlimit none = {0, 0};
	if(setrlimit(RLIMIT_NPROC, &none) != 0)
		_exit(3);
	ProgramResult r = RunProgram({"true"});
	_exit(r.started ? 4 : r.exitCode == -1 ? 0
	                                       : 5);
}

TEST(RunProgram, AFailedForkIsReportedAsNotStarted)
{
	EXPECT_EXIT(RunWithoutNewProcesses(), ::testing::ExitedWithCode(0), "");
}

TEST(RunCommand, AChildThatOutlivesTheBoundIsKilled)
{
	CommandResult r = RunCommand({"sleep", "30"}, 200);
	EXPECT_TRUE(r.timedOut);
	EXPECT_EQ(r.exitCode, -1);
	// Also one that closes its output first and goes on running: the bound holds for its
	// end too.
	r = RunCommand({"sh", "-c", "exec >&-; exec sleep 30"}, 200);
	EXPECT_TRUE(r.timedOut);
	EXPECT_EQ(r.exitCode, -1);
}

TEST(RunCommand, WhatAChildWroteBeforeClosingItsOutputIsKept)
{
	CommandResult r = RunCommand({"sh", "-c", "echo started; exec >&-; exit 3"});
	EXPECT_FALSE(r.timedOut);
	EXPECT_EQ(r.exitCode, 3);
	EXPECT_EQ(r.out, "started\n");
}

TEST(WaitForFile, SeesAFileThatAChildMakesLater)
{
	TempFolder tmp;
	ChildProcess child;
	ASSERT_TRUE(child.Start({"sh", "-c", "sleep 0.2; : > marker"}, tmp.Path()));
	EXPECT_TRUE(WaitForFile(tmp / "marker"));
	EXPECT_FALSE(WaitForFile(tmp / "never", 50));
}

// Both streams into one file: what each wrote is there, in the order it was written.
TEST(ChildProcess, OutputAndErrorsIntoOneFileKeepEachOthersText)
{
	TempFolder tmp;
	const String file = tmp / "both.txt";
	ChildProcess child;
	ASSERT_TRUE(child.Start({"sh", "-c", "echo a long first line on the output; echo error >&2; echo last"},
	                        tmp.Path(), {}, file, file));
	int code = -1;
	ASSERT_TRUE(child.Wait(kGenerousWaitMs, code));
	EXPECT_EQ(code, 0);
	EXPECT_EQ(LoadFile(file), "a long first line on the output\nerror\nlast\n");
}

} // namespace
} // namespace fw::testing
