#include <Talvex/bsdiff/WorkerThreads.h>

#include <framework/core/SysCalls.h>

#include <algorithm>
#include <sched.h>

namespace talvex::detail {

int AvailableCores()
{
	// hardware_concurrency counts the machine's cores, not those this process may use.
	cpu_set_t cores;
	CPU_ZERO(&cores);
	if(fw::Sys().sched_getaffinity(0, sizeof cores, &cores) != 0)
		return 1;
	return std::max(CPU_COUNT(&cores), 1);
}

int WorkerThreads(int most) { return std::clamp(AvailableCores(), 1, std::max(most, 1)); }

bool StartSystemThread(pthread_t& thread, void* (*run)(void*), void* argument)
{
	return fw::Sys().pthread_create(&thread, run, argument) == 0;
}

// A join fails only for a thread that is not joinable, which a started Task's is.
void JoinSystemThread(pthread_t thread) { pthread_join(thread, nullptr); }

} // namespace talvex::detail
