#include <framework/core/Random.h>

#include <random>

namespace fw {

dword Random()
{
	// all of the program's work runs on one thread
	static std::mt19937 generator{std::random_device{}()};
	return dword(generator());
}

} // namespace fw
