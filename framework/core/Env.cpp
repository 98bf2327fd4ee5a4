#include <framework/core/Env.h>

#include <cstdlib>

namespace fw {

String GetEnv(const char* name)
{
	const char* v = name ? std::getenv(name) : nullptr;
	return v ? String(v) : String();
}

} // namespace fw
