#include <framework/core/Random.h>

#include <random>

namespace fw {

dword Random()
{
	// One generator a thread: callers on several threads need no lock.
	thread_local std::mt19937 generator{std::random_device{}()};
	return dword(generator());
}

} // namespace fw
