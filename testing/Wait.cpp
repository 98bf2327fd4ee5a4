/*
 * Polls a condition every 20 ms until it holds or the deadline passes; WaitForFile uses this to
 * poll for a path.
 */
#include <testing/Wait.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace fw::testing {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
	using Clock = std::chrono::steady_clock;
	const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	for(;;) {
		if(condition())
			return true;
		// The deadline is checked only after the condition, so even a zero timeout tries the
		// condition once.
		if(Clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
}

bool WaitForFile(const String& path, int timeoutMs)
{
	auto exists = [&] {
		struct stat st;
		return lstat(path.c_str(), &st) == 0;
	};
	return WaitUntil(exists, timeoutMs);
}

} // namespace fw::testing
