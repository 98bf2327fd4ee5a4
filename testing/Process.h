#pragma once
// Child processes with time limits, for tests that drive real programs.
#include <framework/core/String.h>

#include <sys/types.h>

#include <vector>

namespace fw::testing {

struct CommandResult {
	int exitCode = -1; // -1 when it did not start, was killed or timed out
	bool timedOut = false;
	String out; // standard output
};

// Runs args[0] (looked up in PATH) with the other arguments and waits for it, at most
// `timeoutMs`: then it is killed. Its standard input is empty.
CommandResult RunCommand(const std::vector<String>& args, int timeoutMs = 10000);

struct ProgramResult {
	bool started = false; // false when no process could be made (pipe or fork failed)
	String output;        // standard output
	int exitCode = -1;    // -1 when it did not start, was killed or timed out
};

// Runs `argv` (no shell, so paths need no quoting) in `folder` ("" for this one), feeding
// it `input` while reading what it writes, so that neither side can block the other
// however much each sends. The child is killed after `timeoutMs`.
ProgramResult RunProgram(const std::vector<String>& argv, const String& folder = "",
                         const String& input = "", int timeoutMs = 120000);

// A child that runs while the test works with it, in a process group of its own; the
// group is killed when the object goes.
class ChildProcess {
public:
	ChildProcess() = default;
	~ChildProcess();
	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;

	// Starts `args` in folder `cwd` with `env` ("NAME=value") added to this process's
	// environment ("NAME=" alone unsets it); standard output and error go to the files
	// `stdoutPath` and `stderrPath` when they are given.
	bool Start(const std::vector<String>& args, const String& cwd,
	           const std::vector<String>& env = {}, const String& stderrPath = {},
	           const String& stdoutPath = {});
	// Waits up to `timeoutMs` for the child to end; true when it has, with its exit
	// code (128 + the signal number when a signal ended it). What the child left running
	// in its group is then ended as Kill ends it.
	bool Wait(int timeoutMs, int& exitCode);
	// Ends the child and every process in its group: asked to terminate first, killed
	// when they have not ended after a few seconds.
	void Kill();
	pid_t Pid() const { return pid; }

private:
	pid_t pid = 0;
};

} // namespace fw::testing
