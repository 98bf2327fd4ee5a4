/*
 * Measures what a call costs. Peak resident memory comes from getrusage, and the growth of this
 * thread's CPU time is compared over a fourfold input. A body can also run in a forked child with
 * a capped address space, and its text comes back through a pipe.
 */
#include <testing/Cost.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>

namespace fw::testing {

int64 PeakResidentBytes()
{
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	return int64(usage.ru_maxrss) * 1024; // Linux counts it in KiB
}

namespace {

double ThreadCpuSeconds()
{
	timespec t{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The least of three runs keeps outside load from inflating the ratio. The floor of 1e-9 keeps the
// divisor from being zero.
double LeastCpuSeconds(const std::function<void(size_t)>& work, size_t n)
{
	double least = 1e300;
	for(int round = 0; round < 3; round++) {
		double start = ThreadCpuSeconds();
		work(n);
		least = std::min(least, ThreadCpuSeconds() - start);
	}
	return std::max(least, 1e-9);
}

} // namespace

double GrowthOverTwoDoublings(const std::function<void(size_t n)>& work, size_t n)
{
	// For example, 0.08 s over 0.02 s gives 4, which is linear. 0.32 s would give 16, which is
	// quadratic.
	return LeastCpuSeconds(work, 4 * n) / LeastCpuSeconds(work, n);
}

String InLimitedChild(size_t bytes, const std::function<String()>& body)
{
	int pipeEnds[2];
	if(pipe(pipeEnds) != 0)
		return "no pipe";
	const pid_t pid = fork();
	if(pid == 0) {
		close(pipeEnds[0]);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
		// RLIMIT_AS caps the whole virtual address space, so an allocation past `bytes` fails
		// inside the child. Exit code 2 means the limit could not be set.
		const rlimit limit{bytes, bytes};
		if(setrlimit(RLIMIT_AS, &limit) != 0)
			_exit(2);
#else
		(void)bytes;
#endif
		const String said = body();
		const bool written = write(pipeEnds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
		_exit(written ? 0 : 1);
	}
	close(pipeEnds[1]);
	String said;
	char buffer[4096];
	for(ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
		said.append(buffer, static_cast<size_t>(got));
	close(pipeEnds[0]);
	int status = 0;
	// If fork failed, the read above has already seen end of file, because the write end was
	// closed. The failure is reported only here.
	if(pid < 0 || waitpid(pid, &status, 0) != pid)
		return "no child";
	if(WIFSIGNALED(status))
		return "the child was killed by signal " + std::to_string(WTERMSIG(status));
	if(!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return "the child failed with status " + std::to_string(WEXITSTATUS(status));
	return said;
}

} // namespace fw::testing
