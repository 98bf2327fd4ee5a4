// Loading the text forms from what is not a regular file: a device that never ends, a
// named pipe, a folder. Each load runs in a child process under an address-space limit,
// so that a reader without a bound fails the test instead of the machine.
#include "temp_folder_fixture.h"

#include <testing/Cost.h>

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace talvex;
using namespace talvex::testing;

namespace {

// Runs `load` (true when it refused the file, leaving an empty list) in a child under a
// 1.2 GB address-space limit and an alarm: "refused" when it refused the file within a
// second, else what went wrong.
fw::String LoadInChild(const std::function<bool()>& load)
{
	return fw::testing::InLimitedChild(1200000000, [&]() -> fw::String {
		alarm(20);
		const auto start = std::chrono::steady_clock::now();
		try {
			if(!load())
				return "not refused";
		}
		catch(...) {
			return "thrown";
		}
		return std::chrono::steady_clock::now() - start > std::chrono::seconds(1) ? "slow" : "refused";
	});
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
		EXPECT_EQ(LoadInChild(loadSnapshot), "refused");
		EXPECT_EQ(LoadInChild(loadDiff), "refused");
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
