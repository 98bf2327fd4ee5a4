#pragma once
// The real tools the rich-text output is checked with: tidy for HTML 4.01, headless
// Chromium for pages as a browser shows them, poppler for PDF files.
#include <framework/core/String.h>
#include <testing/BuildPaths.h>
#include <testing/Process.h>

#include <filesystem>

namespace outside_tools {

// Where the tests leave what they made, for a person to look at.
inline fw::String OutputFolder(const fw::String& name)
{
	fw::String folder = fw::testing::BuildPath("framework/richtext/" + name);
	std::filesystem::create_directories(folder);
	return folder;
}

// tidy's errors for the file (warnings left out); "" when there are none.
inline fw::String TidyErrors(const fw::String& file)
{
	fw::testing::CommandResult r = fw::testing::RunCommand(
		{"sh", "-c", "tidy -errors -quiet \"$0\" 2>&1; echo \"exit=$?\"", file}, 60000);
	// tidy exits 0 when clean, 1 with warnings only, 2 with errors.
	if(r.out.find("exit=2") != fw::String::npos || r.timedOut || r.exitCode != 0)
		return r.out.empty() ? fw::String("tidy did not run") : r.out;
	return "";
}

// Runs headless Chromium on the file with `extra` arguments; its standard output.
inline fw::testing::CommandResult Chromium(const fw::String& file, const std::vector<fw::String>& extra)
{
	std::error_code ec;
	std::string profile = (std::filesystem::temp_directory_path(ec) / "richtext-chromium-XXXXXX").string();
	if(ec || !mkdtemp(profile.data()))
		return {};
	std::vector<fw::String> args = {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
	                                "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
	                                "--user-data-dir=" + profile};
	args.insert(args.end(), extra.begin(), extra.end());
	args.push_back("file://" + file);
	fw::testing::CommandResult r = fw::testing::RunCommand(args, 180000);
	std::error_code ignored;
	std::filesystem::remove_all(profile, ignored);
	return r;
}

inline fw::testing::CommandResult Run(const std::vector<fw::String>& args)
{
	return fw::testing::RunCommand(args, 60000);
}

} // namespace outside_tools
