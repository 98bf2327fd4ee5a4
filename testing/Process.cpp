#include <testing/Process.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace fw::testing {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
	auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
	return left > 0 ? static_cast<int>(left) : 0;
}

int DecodeStatus(int status)
{
	if(WIFEXITED(status))
		return WEXITSTATUS(status);
	if(WIFSIGNALED(status))
		return 128 + WTERMSIG(status);
	return -1;
}

[[noreturn]] void Exec(const std::vector<String>& args)
{
	std::vector<char*> argv;
	for(const String& a : args)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	execvp(argv[0], argv.data());
	_exit(127);
}

// Ends every process left in group `group`: asked first, so that servers remove their
// lock files and scripts run their clean-up, then killed when they have not ended after a
// few seconds. `leader`, when not yet reaped, is reaped on the way.
void EndGroup(pid_t group, pid_t leader)
{
	kill(-group, SIGTERM);
	bool reaped = leader <= 0;
	auto deadline = Clock::now() + std::chrono::seconds(3);
	while(MillisecondsLeft(deadline) > 0) {
		if(!reaped && waitpid(leader, nullptr, WNOHANG) == leader)
			reaped = true;
		if(reaped && kill(-group, 0) != 0)
			return;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	kill(-group, SIGKILL);
	if(!reaped)
		waitpid(leader, nullptr, 0);
}

// A child started with pipes on its standard input and output.
struct Spawned {
	pid_t pid = -1;  // -1 when no process could be made
	int input = -1;  // the write end of its standard input
	int output = -1; // the read end of its standard output
};

// Starts `args` in `folder` with a pipe on each of its standard input and output.
Spawned Spawn(const std::vector<String>& args, const String& folder)
{
	Spawned child;
	int in[2], out[2];
	if(args.empty() || pipe2(in, O_CLOEXEC) != 0)
		return child;
	if(pipe2(out, O_CLOEXEC) != 0) {
		close(in[0]);
		close(in[1]);
		return child;
	}
	pid_t pid = fork();
	if(pid < 0) {
		for(int fd : {in[0], in[1], out[0], out[1]})
			close(fd);
		return child;
	}
	if(pid == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		dup2(in[0], 0);
		dup2(out[1], 1);
		if(!folder.empty() && chdir(folder.c_str()) != 0)
			_exit(126);
		Exec(args);
	}
	close(in[0]);
	close(out[1]);
	child.pid = pid;
	child.input = in[1];
	child.output = out[0];
	return child;
}

// Writes `input` to `writer` while reading `reader` into `output`, in one poll loop, so
// that a child that writes much before it reads (or the reverse) cannot block the test;
// until the child closes its output or `deadline` passes (then false). Closes both.
bool Pump(int writer, int reader, const String& input, Clock::time_point deadline, String& output)
{
	// A child that stops reading must not end the test with SIGPIPE.
	struct sigaction ignore = {};
	struct sigaction previous = {};
	ignore.sa_handler = SIG_IGN;
	sigaction(SIGPIPE, &ignore, &previous);
	fcntl(writer, F_SETFL, O_NONBLOCK);
	size_t written = 0;
	if(input.empty()) {
		close(writer);
		writer = -1;
	}
	bool inTime = true;
	for(;;) {
		pollfd p[2] = {{reader, POLLIN, 0}, {writer, POLLOUT, 0}};
		int left = MillisecondsLeft(deadline);
		int ready = left == 0 ? 0 : poll(p, writer >= 0 ? 2 : 1, left);
		if(ready < 0 && errno == EINTR)
			continue;
		if(ready <= 0) {
			inTime = false;
			break;
		}
		if(writer >= 0 && p[1].revents) {
			ssize_t n = write(writer, input.data() + written, input.size() - written);
			if(n > 0)
				written += size_t(n);
			if((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
				close(writer);
				writer = -1;
			}
		}
		if(p[0].revents) {
			char buf[4096];
			ssize_t n = read(reader, buf, sizeof(buf));
			if(n < 0 && errno == EINTR)
				continue;
			if(n <= 0)
				break;
			output.append(buf, size_t(n));
		}
	}
	if(writer >= 0)
		close(writer);
	close(reader);
	sigaction(SIGPIPE, &previous, nullptr);
	return inTime;
}

// Waits for child `pid` to end, at most until `deadline`: a child may close its output
// and go on running. Its exit code; -1, with `timedOut` set, when it was killed at the
// bound (also at once when `timedOut` is already set).
int Reap(pid_t pid, Clock::time_point deadline, bool& timedOut)
{
	int status = 0;
	pid_t ended = 0;
	while(!timedOut && (ended = waitpid(pid, &status, WNOHANG)) == 0) {
		if(MillisecondsLeft(deadline) == 0)
			timedOut = true;
		else
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	if(timedOut) {
		kill(pid, SIGKILL);
		while(waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
		return -1;
	}
	return ended == pid ? DecodeStatus(status) : -1;
}

// Runs `args` in `folder` with `input` on its standard input and collects its standard
// output, all within `timeoutMs`.
ProgramResult Run(const std::vector<String>& args, const String& folder, const String& input,
                  int timeoutMs, bool& timedOut)
{
	ProgramResult result;
	timedOut = false;
	Spawned child = Spawn(args, folder);
	if(child.pid < 0)
		return result;
	result.started = true;
	auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	timedOut = !Pump(child.input, child.output, input, deadline, result.output);
	result.exitCode = Reap(child.pid, deadline, timedOut);
	return result;
}

} // namespace

CommandResult RunCommand(const std::vector<String>& args, int timeoutMs)
{
	bool timedOut = false;
	ProgramResult r = Run(args, "", "", timeoutMs, timedOut);
	CommandResult result;
	result.exitCode = r.exitCode;
	result.timedOut = timedOut;
	result.out = std::move(r.output);
	return result;
}

ProgramResult RunProgram(const std::vector<String>& argv, const String& folder, const String& input,
                         int timeoutMs)
{
	bool timedOut = false;
	return Run(argv, folder, input, timeoutMs, timedOut);
}

ChildProcess::~ChildProcess()
{
	Kill();
}

bool ChildProcess::Start(const std::vector<String>& args, const String& cwd,
                         const std::vector<String>& env, const String& stderrPath,
                         const String& stdoutPath)
{
	if(args.empty() || pid > 0)
		return false;
	pid_t child = fork();
	if(child < 0)
		return false;
	if(child == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		setpgid(0, 0);
		if(!cwd.empty() && chdir(cwd.c_str()) != 0)
			_exit(126);
		for(const String& e : env) {
			size_t eq = e.find('=');
			if(eq == String::npos)
				continue;
			if(eq + 1 == e.size())
				unsetenv(e.substr(0, eq).c_str());
			else
				setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
		}
		// One file for both streams is opened once: two descriptors with offsets of their
		// own would write over each other's text.
		int outFd = stdoutPath.empty() ? -1 : open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		int errFd = stderrPath.empty()         ? -1
		            : stderrPath == stdoutPath ? outFd
		                                       : open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		if(outFd >= 0)
			dup2(outFd, 1);
		if(errFd >= 0)
			dup2(errFd, 2);
		Exec(args);
	}
	setpgid(child, child); // also here, so that Kill finds the group at once
	pid = child;
	return true;
}

bool ChildProcess::Wait(int timeoutMs, int& exitCode)
{
	if(pid <= 0)
		return false;
	auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	for(;;) {
		int status = 0;
		pid_t r = waitpid(pid, &status, WNOHANG);
		if(r == pid) {
			EndGroup(pid, 0); // what it left running in its group
			pid = 0;
			exitCode = DecodeStatus(status);
			return true;
		}
		if(r < 0 || MillisecondsLeft(deadline) == 0)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
}

void ChildProcess::Kill()
{
	if(pid <= 0)
		return;
	EndGroup(pid, pid);
	pid = 0;
}

} // namespace fw::testing
