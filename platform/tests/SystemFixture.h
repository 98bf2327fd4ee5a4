#pragma once
// Test helpers for code that reads the machine: a temporary folder that is removed again,
// files written into it, and environment variables set for one test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class TempFolder {
public:
	TempFolder()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "talvex-XXXXXX").string();
		if(!mkdtemp(pattern.data()))
			ADD_FAILURE() << "cannot create a temporary folder";
		path = pattern;
	}
	~TempFolder()
	{
		std::error_code ec;
		std::filesystem::remove_all(path, ec);
	}
	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;

	// The absolute path of `relative` inside the folder.
	std::string operator/(const std::string& relative) const { return path + "/" + relative; }

	// Writes `text` to `relative`, creating the folders on the way.
	void Write(const std::string& relative, const std::string& text) const
	{
		std::filesystem::path p = *this / relative;
		std::filesystem::create_directories(p.parent_path());
		std::ofstream(p, std::ios::binary) << text;
	}
	void MakeFolder(const std::string& relative) const
	{
		std::filesystem::create_directories(*this / relative);
	}

	std::string path;
};

// Sets (or, with nullopt, unsets) environment variables and restores them on destruction.
class ScopedEnv {
public:
	ScopedEnv() = default;
	ScopedEnv(const char* name, std::optional<std::string> value) { Set(name, std::move(value)); }
	~ScopedEnv()
	{
		for(auto it = saved.rbegin(); it != saved.rend(); ++it)
			Apply(it->first.c_str(), it->second);
	}
	ScopedEnv(const ScopedEnv&) = delete;
	ScopedEnv& operator=(const ScopedEnv&) = delete;

	ScopedEnv& Set(const char* name, std::optional<std::string> value)
	{
		const char* old = std::getenv(name);
		saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
		Apply(name, value);
		return *this;
	}

private:
	static void Apply(const char* name, const std::optional<std::string>& value)
	{
		if(value)
			setenv(name, value->c_str(), 1);
		else
			unsetenv(name);
	}
	std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace testing_support
