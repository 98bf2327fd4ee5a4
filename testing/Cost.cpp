#include <testing/Cost.h>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>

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
	return LeastCpuSeconds(work, 4 * n) / LeastCpuSeconds(work, n);
}

} // namespace fw::testing
