#pragma once
// The timing the benchmarks share: the fastest of several runs, which is the figure
// least disturbed by whatever else the machine is doing.
#include <algorithm>
#include <chrono>
#include <functional>

namespace bench {

inline double FastestSeconds(int rounds, const std::function<void()>& work)
{
	double best = 1e300;
	for(int i = 0; i < rounds; i++) {
		auto start = std::chrono::steady_clock::now();
		work();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	return best;
}

} // namespace bench
