/*
 * Reads environment variables through getenv; a null name counts as unset, and GetEnv turns unset
 * into empty text.
 */
#include <framework/core/Env.h>

#include <cstdlib>

namespace fw {

std::optional<String> FindEnv(const char* name)
{
	const char* v = name ? std::getenv(name) : nullptr;
	return v ? std::optional<String>(v) : std::nullopt;
}

String GetEnv(const char* name)
{
	return FindEnv(name).value_or(String());
}

} // namespace fw
