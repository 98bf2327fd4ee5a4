#pragma once
// Environment variables set for one test.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fw::testing {

// Sets (or, with nullopt, unsets) environment variables and restores them on destruction.
class ScopedEnv {
public:
	ScopedEnv() = default;
	ScopedEnv(const char* name, std::optional<std::string> value) { Set(name, std::move(value)); }
	~ScopedEnv();
	ScopedEnv(const ScopedEnv&) = delete;
	ScopedEnv& operator=(const ScopedEnv&) = delete;

	ScopedEnv& Set(const char* name, std::optional<std::string> value);

private:
	std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace fw::testing
