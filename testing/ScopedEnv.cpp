/*
 * Set saves each variable's earlier value before it applies the new one, and destruction replays
 * those saved values.
 */
#include <testing/ScopedEnv.h>

#include <cstdlib>

namespace fw::testing {

namespace {

void Apply(const char* name, const std::optional<std::string>& value)
{
	if(value)
		setenv(name, value->c_str(), 1);
	else
		unsetenv(name);
}

} // namespace

ScopedEnv::~ScopedEnv()
{
	// Reverse order means that a name set twice ends with the value it had before the first Set.
	for(auto it = saved.rbegin(); it != saved.rend(); ++it)
		Apply(it->first.c_str(), it->second);
}

ScopedEnv& ScopedEnv::Set(const char* name, std::optional<std::string> value)
{
	const char* old = std::getenv(name);
	saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
	Apply(name, value);
	return *this;
}

} // namespace fw::testing
