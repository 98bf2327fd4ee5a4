#include <Talvex/Talvex/Shell.h>
#include <testing/ScopedEnv.h>
#include <testing/Wait.h>

#include <framework/core/testing/SysFaults.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p)
{
	std::ifstream in(p, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

void WriteFile(const fs::path& p, const std::string& data)
{
	std::ofstream(p, std::ios::binary) << data;
}

// True when a child of this process that is still running has `word` as an argument.
// A child in the middle of its execve shows no arguments yet: the answer waits for it.
bool ChildRuns(const std::string& word)
{
	const std::string self = std::to_string(getpid());
	bool found = false;
	fw::testing::WaitUntil([&] {
		bool settled = true;
		for(const auto& e : fs::directory_iterator("/proc")) {
			// "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
			std::string stat = ReadFile(e.path() / "stat");
			size_t close = stat.rfind(')');
			std::istringstream rest(close == std::string::npos ? "" : stat.substr(close + 1));
			std::string state, parent;
			if(!(rest >> state >> parent) || parent != self || state == "Z")
				continue;
			std::string cmdline = ReadFile(e.path() / "cmdline");
			if(cmdline.empty())
				settled = false;
			for(size_t start = 0, end; (end = cmdline.find('\0', start)) != std::string::npos; start = end + 1)
				if(cmdline.compare(start, end - start, word) == 0)
					found = true;
		}
		return found || settled;
	});
	return found;
}

std::set<std::string> List(const fs::path& folder)
{
	std::set<std::string> names;
	for(const auto& e : fs::directory_iterator(folder))
		names.insert(e.path().filename().string());
	return names;
}

// A private desktop: HOME, the XDG folders and the session bus all point into one temporary
// folder, so GIO sees only the fixture's MIME database, its one application and its
// mimeapps.list, and nothing of the real user or system is read, written or launched.
// GLib reads these variables once per process, so they are set for the whole suite.
class Shell : public testing::Test {
protected:
	static inline fs::path root, home, opener;
	static inline std::optional<fw::testing::ScopedEnv> env;

	static void SetUpTestSuite()
	{
		std::string pattern = (fs::temp_directory_path() / "talvex-shell-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		root = pattern;
		home = root / "home";
		fs::path data = root / "data", config = root / "config";
		for(const fs::path& p : {home, data / "applications", data / "mime", config,
		                         root / "sysdata", root / "sysconfig", root / "cache"})
			fs::create_directories(p);

		// The program that the fixture associates with ".txt": it waits until the test
		// creates "go", then writes each of its arguments followed by a NUL byte.
		opener = root / "opener";
		WriteFile(opener,
		          "#!/bin/sh\n"
		          "dir='" +
		              root.string() + "'\n"
		                              "i=0\n"
		                              "while [ ! -e \"$dir/go\" ] && [ \"$i\" -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done\n"
		                              "printf '%s\\0' \"$@\" > \"$dir/args.part\" && mv \"$dir/args.part\" \"$dir/args\"\n");
		fs::permissions(opener, fs::perms::owner_all);

		// ".tvxenv" opens with the opener behind an env prefix; ".tvxsh" with a shell command,
		// which takes more than the document.
		WriteFile(data / "mime" / "globs2",
		          "50:text/plain:*.txt\n"
		          "50:application/x-tvx-env:*.tvxenv\n"
		          "50:application/x-tvx-sh:*.tvxsh\n");
		auto desktopEntry = [&](const std::string& name, const std::string& exec, const std::string& type) {
			WriteFile(data / "applications" / (name + ".desktop"),
			          "[Desktop Entry]\n"
			          "Type=Application\n"
			          "Name=" +
			              name + "\n"
			                     "Exec=" +
			              exec + "\n"
			                     "MimeType=" +
			              type + ";\n"
			                     "NoDisplay=true\n");
		};
		desktopEntry("talvex-test-opener", opener.string() + " %f", "text/plain");
		desktopEntry("talvex-test-env", "env TALVEX_TEST=1 " + opener.string() + " %f", "application/x-tvx-env");
		desktopEntry("talvex-test-sh", "sh -c \"exit 0\" sh %f", "application/x-tvx-sh");
		WriteFile(config / "mimeapps.list",
		          "[Default Applications]\n"
		          "text/plain=talvex-test-opener.desktop\n"
		          "application/x-tvx-env=talvex-test-env.desktop\n"
		          "application/x-tvx-sh=talvex-test-sh.desktop\n");

		env.emplace()
			.Set("HOME", home.string())
			.Set("XDG_DATA_HOME", data.string())
			.Set("XDG_CONFIG_HOME", config.string())
			.Set("XDG_DATA_DIRS", (root / "sysdata").string())
			.Set("XDG_CONFIG_DIRS", (root / "sysconfig").string())
			.Set("XDG_CACHE_HOME", (root / "cache").string())
			.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root / "no-bus").string())
			.Set("GIO_USE_VFS", "local");
	}

	static void TearDownTestSuite()
	{
		env.reset();
		if(!root.empty()) {
			WriteFile(root / "go", ""); // lets any opener still waiting finish at once
			std::error_code ignored;
			fs::remove_all(root, ignored);
		}
	}

	void SetUp() override
	{
		ASSERT_FALSE(root.empty());
		fs::remove(root / "go");
		fs::remove(root / "args");
		for(const auto& e : fs::directory_iterator(home))
			fs::remove_all(e.path());
	}

	// Lets the opener go on and returns the arguments it was started with.
	static std::optional<std::vector<std::string>> OpenerArguments()
	{
		WriteFile(root / "go", "");
		if(!fw::testing::WaitForFile((root / "args").string()))
			return std::nullopt;
		std::vector<std::string> args;
		std::string all = ReadFile(root / "args");
		for(size_t start = 0, end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
			args.push_back(all.substr(start, end - start));
		return args;
	}
};

TEST_F(Shell, ProgramForExtension)
{
	fs::create_directories(home / "dummy.sub");
	const struct {
		const char* extension;
		bool found; // the fixture's opener, else ""
	} rows[] = {
		{"txt", true},
		{".txt", true},
		{"tvxnothing", false}, // no type, no application
		{"tvxenv", true},      // the program behind "env NAME=value"
		{"tvxsh", false},      // "sh" alone would not run the command
		{"", false},
		// Would put the probe at root/escape.txt, outside the home folder.
		{"sub/../../escape.txt", false},
	};
	std::set<std::string> homeBefore = List(home), rootBefore = List(root);
	for(const auto& row : rows) {
		SCOPED_TRACE(row.extension);
		EXPECT_EQ(talvex::ProgramForExtension(row.extension), row.found ? opener.string() : "");
		EXPECT_EQ(List(home), homeBefore) << "a probe was left behind";
		EXPECT_EQ(List(root), rootBefore);
	}
}

TEST_F(Shell, ProgramForExtensionLeavesFilesOfTheProbesNameAlone)
{
	WriteFile(home / "dummy.txt", "mine");
	WriteFile(home / "dummy1.txt", "mine too");
	auto stamp = fs::last_write_time(home / "dummy.txt");

	EXPECT_EQ(talvex::ProgramForExtension("txt"), opener.string());
	EXPECT_EQ(ReadFile(home / "dummy.txt"), "mine");
	EXPECT_EQ(ReadFile(home / "dummy1.txt"), "mine too");
	EXPECT_EQ(fs::last_write_time(home / "dummy.txt"), stamp);
	EXPECT_EQ(List(home), (std::set<std::string>{"dummy.txt", "dummy1.txt"}));
}

TEST_F(Shell, ProgramForExtensionLeavesNoProbeWhicheverCallFails)
{
	using namespace fw::testing;
	WriteFile(home / "dummy.txt", "mine");
	const std::set<std::string> homeBefore = List(home);
	ForEachFailingCall([&] { fs::remove(home / "dummy1.txt"); },
	                   [&] { return talvex::ProgramForExtension("txt") == opener.string(); },
	                   [&](bool, const fw::String& what) {
						   SCOPED_TRACE(what);
						   std::set<std::string> names = List(home);
						   // Only a failed removal of the probe itself may leave it.
						   if(what.find("(unlinkat)") != fw::String::npos && names.erase("dummy1.txt")) {
							   EXPECT_EQ(ReadFile(home / "dummy1.txt"), "   ");
						   }
						   EXPECT_EQ(names, homeBefore) << "a probe or its temporary was left behind";
						   EXPECT_EQ(ReadFile(home / "dummy.txt"), "mine");
					   },
	                   {Fault::Eio, Fault::Short});
}

TEST_F(Shell, ProgramForExtensionIsEmptyWhenTheHomeFolderCannotBeWritten)
{
	{
		fw::testing::ScopedEnv missingHome("HOME", (root / "missing").string());
		EXPECT_EQ(talvex::ProgramForExtension("txt"), "");
	}
	EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(Shell, RunAssociatedProgramPassesTheDocumentUnchangedAndDoesNotWait)
{
	// If any of this reached a shell, "pwned" would appear in the fixture folder.
	std::string document = (root / "docs").string() + "/a b 'c' \"d\" $(touch " +
	                       (root / "pwned").string() + ") `touch x`; |&.txt";
	auto started = std::chrono::steady_clock::now();
	ASSERT_TRUE(talvex::RunAssociatedProgram(document.c_str()));
	EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
	// The opener is still waiting for "go", so the call did not wait for it to end.
	EXPECT_FALSE(fs::exists(root / "args"));

	auto args = OpenerArguments();
	ASSERT_TRUE(args);
	EXPECT_EQ(*args, std::vector<std::string>{document});
	EXPECT_FALSE(fs::exists(root / "pwned"));
}

TEST_F(Shell, RunAssociatedProgramKeepsALeadingDashFromReadingAsAnOption)
{
	ASSERT_TRUE(talvex::RunAssociatedProgram("-v.txt"));
	auto args = OpenerArguments();
	ASSERT_TRUE(args);
	EXPECT_EQ(*args, std::vector<std::string>{"./-v.txt"});
}

// The document's program is a shell command: started with the document alone, the shell
// would run the document as its script.
TEST_F(Shell, RunAssociatedProgramNeverRunsTheDocumentThroughAnInterpreter)
{
	fs::path document = root / "notes.tvxsh";
	WriteFile(document, "touch '" + (root / "pwned").string() + "'\n");
	EXPECT_FALSE(talvex::RunAssociatedProgram(document.c_str()));
	// Whatever the call started exists by now: either it still runs with the document as
	// an argument, or it has ended, and then a run of the document has made "pwned".
	EXPECT_FALSE(ChildRuns(document.string())) << "a program was started with the document";
	EXPECT_FALSE(fs::exists(root / "pwned"));
}

TEST_F(Shell, RunAssociatedProgramFailsWithoutAnAssociatedProgram)
{
	EXPECT_FALSE(talvex::RunAssociatedProgram((home / "a.tvxnothing").c_str()));
	EXPECT_FALSE(talvex::RunAssociatedProgram((home / "no-extension").c_str()));
	EXPECT_TRUE(List(home).empty());
}

TEST_F(Shell, ShellOpenLaunchesTheDefaultApplication)
{
	fs::path document = root / "notes with blanks.txt";
	WriteFile(document, "hello\n");
	ASSERT_TRUE(talvex::ShellOpen(document.c_str()));
	auto args = OpenerArguments();
	ASSERT_TRUE(args);
	EXPECT_EQ(*args, std::vector<std::string>{document.string()});
}

TEST_F(Shell, ShellOpenFailsForMissingOrUnhandledFiles)
{
	EXPECT_FALSE(talvex::ShellOpen((root / "missing.txt").c_str()));
	EXPECT_FALSE(talvex::ShellOpen(""));
	EXPECT_FALSE(talvex::ShellOpen(nullptr));
	fs::path binary = root / "data.tvxnothing";
	WriteFile(binary, std::string("\0\1\2\3", 4));
	EXPECT_FALSE(talvex::ShellOpen(binary.c_str()));
	EXPECT_FALSE(talvex::OpenWithAssociatedProgram(binary.c_str()));
}

TEST_F(Shell, OpenWithAssociatedProgramHandsTheDocumentToItsProgram)
{
	fs::path document = root / "report.txt";
	WriteFile(document, "text\n");
	ASSERT_TRUE(talvex::OpenWithAssociatedProgram(document.c_str()));
	auto args = OpenerArguments();
	ASSERT_TRUE(args);
	EXPECT_EQ(*args, std::vector<std::string>{document.string()});
}

} // namespace
