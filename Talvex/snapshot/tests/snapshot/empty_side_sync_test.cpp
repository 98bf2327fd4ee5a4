// Synchronising when one side is empty: the first synchronisation into an empty folder,
// and a master that is missing or empty, which must delete nothing whatever the list
// held before. Checked with diff -r --no-dereference and rsync's dry run.
#include "sync_fixture.h"

#include <testing/Process.h>

#include <filesystem>
#include <sys/stat.h>

using namespace talvex;
using namespace talvex::testing;
using fw::testing::RunCommand;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

using EmptySideSyncTest = TreeSyncTest;

TEST_F(EmptySideSyncTest, TheFirstSynchronisationIntoAnEmptyFolderCopiesTheWholeMaster)
{
	WriteFile("master/top.txt", "top");
	WriteFile("master/empty.txt", "");
	WriteFile("master/a/b/deep.txt", "deep", kBaseTime + 100);
	MakeFolder("master/a/empty-folder");
	MakeFolder("secondary");
	EXPECT_TRUE(Sync()) << loaded.lastError;
	EXPECT_EQ(diff.GetCount(), 6); // two folders below a, a itself, three files
	for(const DiffEntry& e : diff.entries)
		EXPECT_EQ(e.action, 'n') << e.relFolder << "|" << e.name;
	EXPECT_EQ(Differences(), "");
	EXPECT_EQ(RsyncChanges(), "");
	// Nothing is left to do.
	EXPECT_TRUE(Sync()) << loaded.lastError;
	EXPECT_THAT(diff.entries, IsEmpty());
}

TEST_F(EmptySideSyncTest, AnExcludedMasterEntryIsNotCopiedIntoAnEmptyFolder)
{
	WriteFile("master/keep.txt", "k");
	WriteFile("master/skip.tmp", "t");
	WriteFile("master/cache/x", "x");
	MakeFolder("secondary");
	FolderSnapshot m(false, 0), s(false, 0);
	ASSERT_TRUE(m.Scan(Path("master"), "*", true, ""));
	ASSERT_TRUE(s.Scan(Path("secondary"), "*", true, ""));
	EXPECT_FALSE(diff.Compare(m, s, Path("master"), {Path("master/cache")}, {"*.tmp"}, 0));
	EXPECT_THAT(Listing(diff), ElementsAre("n |keep.txt"));
	MakeFolder("source");
	WriteFile("source/0", "k");
	ASSERT_TRUE(diff.ApplyToFolder(Path("secondary"), Path("source"), 0)) << diff.lastError;
	EXPECT_EQ(RunCommand({"ls", "-A", Path("secondary")}).out, "keep.txt\n");
}

TEST_F(EmptySideSyncTest, AMissingOrEmptyMasterDeletesNothingThatAnEarlierListNamed)
{
	for(const char* master : {"missing", "empty"}) {
		SCOPED_TRACE(master);
		fs::remove_all(root);
		fs::create_directories(root);
		WriteFile("secondary/f.txt", "stays");
		WriteFile("secondary/sub/g.txt", "stays too");
		MakeFolder("other");
		if(String(master) == "empty")
			MakeFolder("master");
		FolderSnapshot other(false, 0), m(false, 0), s(false, 0);
		ASSERT_TRUE(other.Scan(Path("other"), "*", true, ""));
		ASSERT_TRUE(s.Scan(Path("secondary"), "*", true, ""));
		// The list of an earlier comparison with another master, which deletes all that
		// the secondary holds.
		FolderSnapshot earlier(false, 0);
		earlier.entries.push_back(SnapshotEntry(false, "unrelated", "", 1, Time(2009, 3, 7), 0));
		earlier.fileCount = 1;
		auto compareEarlier = [&] {
			ASSERT_FALSE(diff.Compare(earlier, s, Path("master"), {}, {}, 0));
			ASSERT_EQ(diff.GetCount(), 4);
		};
		compareEarlier();

		ASSERT_TRUE(m.Scan(Path("master"), "*", true, ""));
		EXPECT_FALSE(diff.Compare(m, s, Path("master"), {}, {}, 0));
		EXPECT_THAT(diff.entries, IsEmpty());
		MakeFolder("source");
		EXPECT_TRUE(diff.ApplyToFolder(Path("secondary"), Path("source"), 0)) << diff.lastError;
		EXPECT_EQ(ReadFile("secondary/f.txt"), "stays");
		EXPECT_EQ(ReadFile("secondary/sub/g.txt"), "stays too");

		// Both empty: the same, with nothing to report.
		compareEarlier();
		EXPECT_TRUE(diff.Compare(m, other, Path("master"), {}, {}, 0));
		EXPECT_THAT(diff.entries, IsEmpty());
	}
}

} // namespace
