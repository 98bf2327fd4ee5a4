#include <testing/Memory.h>

#include <sys/resource.h>

namespace fw::testing {

int64 PeakResidentBytes()
{
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	return int64(usage.ru_maxrss) * 1024; // Linux counts it in KiB
}

} // namespace fw::testing
