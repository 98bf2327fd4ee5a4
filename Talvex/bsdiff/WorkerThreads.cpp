#include <Talvex/bsdiff/WorkerThreads.h>

#include <algorithm>
#include <sched.h>

namespace talvex::detail {

int AvailableCores()
{
	// hardware_concurrency counts the machine's cores, not those this process may use.
	cpu_set_t cores;
	CPU_ZERO(&cores);
	if(sched_getaffinity(0, sizeof cores, &cores) != 0)
		return 1;
	return std::max(CPU_COUNT(&cores), 1);
}

int WorkerThreads(int most) { return std::clamp(AvailableCores(), 1, std::max(most, 1)); }

} // namespace talvex::detail
