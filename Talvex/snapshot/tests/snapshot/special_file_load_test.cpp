// Loading the text forms from what is not a regular file: a device that never ends, a
// named pipe, a folder. Each load runs in a child process under an address-space limit,
// so that a reader without a bound fails the test instead of the machine.
#include "temp_folder_fixture.h"

#include <chrono>
#include <csignal>
#include <exception>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace talvex;
using namespace talvex::testing;

namespace {

// What a load in the child came to.
enum Outcome {
	Refused = 0,
	NotRefused = 1,
	Thrown = 2,
	Slow = 3
};

// Runs `load` (true when it refused the file, leaving an empty list) in a child under a
// 1.2 GB address-space limit (not under AddressSanitizer, whose shadow memory alone is
// larger) and an alarm; the child's Outcome, or 128 plus the signal that ended it.
int LoadInChild(const std::function<bool()>& load)
{
	pid_t child = fork();
	if(child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
		const rlimit limit{1200000000, 1200000000};
		setrlimit(RLIMIT_AS, &limit);
#endif
		alarm(20);
		const auto start = std::chrono::steady_clock::now();
		int outcome;
		try {
			outcome = load() ? Refused : NotRefused;
		}
		catch(...) {
			outcome = Thrown;
		}
		if(outcome == Refused && std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
			outcome = Slow;
		_exit(outcome);
	}
	int status = 0;
	if(child < 0 || waitpid(child, &status, 0) != child)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(TempFolderTest, LoadersRefuseWhatIsNotARegularFileAtOnce)
{
	ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
	MakeFolder("folder");
	const String sources[] = {"/dev/zero", "/dev/urandom", Path("pipe"), Path("folder")};
	for(const String& source : sources) {
		SCOPED_TRACE(source);
		// Each list holds an entry beforehand, which the load must clear.
		auto loadSnapshot = [&] {
			FolderSnapshot s(false, 0);
			s.entries.resize(1);
			s.fileCount = 1;
			return !s.Load(source.c_str()) && s.GetCount() == 0 && s.entries.empty();
		};
		auto loadDiff = [&] {
			FolderDiff d;
			d.entries.resize(1);
			return !d.Load(source.c_str()) && d.GetCount() == 0;
		};
		EXPECT_EQ(LoadInChild(loadSnapshot), Refused);
		EXPECT_EQ(LoadInChild(loadDiff), Refused);
	}
	// A regular file still loads.
	FolderDiff d;
	d.entries.resize(1);
	d.entries[0].action = 'n';
	d.entries[0].name = "a.txt";
	ASSERT_TRUE(d.Save(Path("list.txt").c_str()));
	FolderDiff loaded;
	ASSERT_TRUE(loaded.Load(Path("list.txt").c_str()));
	ASSERT_EQ(loaded.GetCount(), 1);
	EXPECT_EQ(loaded.GetEntry(0).name, "a.txt");
}

} // namespace
