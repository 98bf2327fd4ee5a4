#pragma once
// How many threads the patch functions start, and how a piece of work is
// started on one of them; internal. Every place that starts worker threads asks
// here, so that a process held to one core (taskset -c 0) works on the caller's
// thread everywhere.
#include <future>
#include <memory>
#include <optional>
#include <system_error>

namespace talvex::detail {

// The cores this process may run on (its affinity mask), at least 1.
int AvailableCores();

// Threads worth running side by side: one per available core, at most `most`.
// 1 means that everything is done on the caller's thread.
int WorkerThreads(int most = 8);

// Starts `work` on a thread of its own; empty when no thread can be had. The
// future waits for the thread when it is destroyed.
template <class Work>
auto StartThread(Work work) -> std::optional<std::future<decltype(work())>>
{
	// Shared, so that a failed start leaves the work for the caller.
	auto shared = std::make_shared<Work>(std::move(work));
	try {
		return std::async(std::launch::async, [shared] { return (*shared)(); });
	}
	catch(const std::system_error&) {
		return std::nullopt;
	}
}

// Starts `work` on a thread of its own when `threads` is above 1 and a thread
// can be had; otherwise it runs on the thread that asks for its result.
template <class Work>
auto StartWork(int threads, Work work) -> std::future<decltype(work())>
{
	auto shared = std::make_shared<Work>(std::move(work));
	auto run = [shared] { return (*shared)(); };
	if(threads > 1)
		if(auto started = StartThread(run))
			return std::move(*started);
	return std::async(std::launch::deferred, run);
}

} // namespace talvex::detail
