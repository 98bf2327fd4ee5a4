// Carrying a difference list out on a folder and on a snapshot.
#include "temp_folder_fixture.h"

#include <testing/Process.h>

#include <Talvex/Talvex/FileFlags.h>

#include <sys/stat.h>

using namespace talvex;
using namespace talvex::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const Time kNoon(2009, 3, 7, 12, 0, 0);

// Fills only the master side of an entry (length, time, id); the secondary side keeps its default
// values, which the apply code is shown not to need.
DiffEntry Entry(char action, bool isFolder, const char* folder, const char* name, uint64 length = 0,
                Time time = Time(), uint64 id = 0)
{
	DiffEntry e;
	e.action = action;
	e.isFolder = isFolder;
	e.relFolder = folder;
	e.name = name;
	e.lengthMaster = length;
	e.timeMaster = time;
	e.idMaster = id;
	return e;
}

// Each test gets an empty "to" as the target and "from" as the source folder; a source file is
// named by the index of its entry in the list, not by the entry's name.
class ApplyToFolderTest : public TempFolderTest {
protected:
	void SetUp() override
	{
		TempFolderTest::SetUp();
		MakeFolder("to");
		MakeFolder("from");
	}
	// Replaces the whole list each call, so a test that calls it more than once starts every apply
	// from just the entries passed in.
	bool Apply(std::vector<DiffEntry> entries, int flags = 0)
	{
		diff.entries = std::move(entries);
		return diff.ApplyToFolder(Path("to"), Path("from"), flags);
	}
	// Uses lstat so that a link counts as present even when it dangles, and is never followed.
	bool Exists(const String& rel) const
	{
		struct stat st;
		return lstat(Path(rel).c_str(), &st) == 0;
	}
	FolderDiff diff;
};

// Sources follow list positions: "a.txt" is entry 1, so it is read from from/1, and "upd.txt" is
// entry 3, so from/3. A new folder needs no source, deleting a missing file is no error, a folder
// is removed with all it holds, and here the 'p' entry creates nothing and does not fail the
// apply.
TEST_F(ApplyToFolderTest, CreatesUpdatesAndDeletesFromNumberedSources)
{
	WriteFile("to/old.txt", "old");
	WriteFile("to/gone/inner/deep.txt", "x");
	WriteFile("to/upd.txt", "before");
	WriteFile("from/1", "new file");
	WriteFile("from/3", "after");
	EXPECT_TRUE(Apply({Entry('n', true, "", "dir"), Entry('n', false, "/dir", "a.txt"),
	                   Entry('p', false, "", "problem.txt"), Entry('u', false, "", "upd.txt"),
	                   Entry('d', false, "", "old.txt"), Entry('d', true, "", "gone"),
	                   Entry('d', false, "", "never-there.txt")}));
	EXPECT_EQ(ReadFile("to/dir/a.txt"), "new file");
	EXPECT_EQ(ReadFile("to/upd.txt"), "after");
	EXPECT_FALSE(Exists("to/old.txt"));
	EXPECT_FALSE(Exists("to/gone"));
	EXPECT_FALSE(Exists("to/problem.txt"));
	EXPECT_EQ(diff.lastError, "");
}

TEST_F(ApplyToFolderTest, FolderIsDeletedOutrightEvenWithTheRecycleBinFlag)
{
	WriteFile("to/gone/inner/deep.txt", "x");
	// With flags set to 1 the folder and its nested file are still gone from the target
	// afterwards.
	EXPECT_TRUE(Apply({Entry('d', true, "", "gone")}, 1));
	EXPECT_FALSE(Exists("to/gone"));
}

TEST_F(ApplyToFolderTest, ReadOnlyTargetIsClearedThenReplaced)
{
	WriteFile("to/ro.txt", "protected");
	// With flags 0, the 0444 mode alone must not stop the update from writing the file.
	chmod(Path("to/ro.txt").c_str(), 0444);
	WriteFile("from/0", "replaced");
	EXPECT_TRUE(Apply({Entry('u', false, "", "ro.txt")}));
	EXPECT_EQ(ReadFile("to/ro.txt"), "replaced");
}

// The first row has no from/0 for entry 0. The second shows that a 'u' on a folder creates only
// the last folder and fails when "x/y" is missing, the message built from the full target path
// plus the system's error text.
TEST_F(ApplyToFolderTest, FailuresStopWithTheirMessage)
{
	struct Row {
		const char* what;
		DiffEntry entry;
		String message;
	} rows[] = {
		{"missing source", Entry('n', false, "", "a.txt"),
	     "Not possible to create " + Path("to/a.txt") + ". No such file or directory"},
		{"parent folder missing", Entry('u', true, "/x/y", "z"),
	     "Not possible to create " + Path("to/x/y/z") + ". No such file or directory"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		EXPECT_FALSE(Apply({row.entry}));
		EXPECT_EQ(diff.lastError, row.message);
	}
}

// Entry 2 has no from/2, so the run stops there with entries 0 and 1 done and entry 3 not reached;
// after from/2 is added, the same list succeeds because writing first.txt again and making the
// existing folder "made" again both pass.
TEST_F(ApplyToFolderTest, StopsAtTheFirstFailureAndCanBeRunAgain)
{
	WriteFile("from/0", "zero");
	WriteFile("to/del.txt", "d");
	std::vector<DiffEntry> list = {Entry('n', false, "", "first.txt"), Entry('n', true, "", "made"),
	                               Entry('n', false, "", "second.txt"), Entry('d', false, "", "del.txt")};
	EXPECT_FALSE(Apply(list));
	EXPECT_EQ(ReadFile("to/first.txt"), "zero");
	EXPECT_TRUE(Exists("to/made"));
	EXPECT_TRUE(Exists("to/del.txt")); // after the failing entry
	WriteFile("from/2", "two");
	EXPECT_TRUE(Apply(list));
	EXPECT_EQ(ReadFile("to/second.txt"), "two");
	EXPECT_FALSE(Exists("to/del.txt"));
}

TEST_F(ApplyToFolderTest, EntriesThatWouldLeaveTheTargetFolderAreRefused)
{
	// A list loaded from a file must not reach outside the folder it is applied to.
	WriteFile("outside.txt", "keep");
	WriteFile("from/0", "evil");
	struct Row {
		DiffEntry entry;
		const char* start;
	} rows[] = {
		{Entry('d', false, "/..", "outside.txt"), "Not possible to delete "},
		{Entry('n', false, "", "../outside.txt"), "Not possible to create "},
		{Entry('u', false, "/sub/../..", "outside.txt"), "Not possible to create "},
		{Entry('d', true, "", ".."), "Not possible to delete "},
		{Entry('d', true, "", ""), "Not possible to delete "},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.entry.relFolder + "|" + row.entry.name);
		EXPECT_FALSE(Apply({row.entry}));
		// rfind with position 0 only tests whether the message starts with the expected words.
		EXPECT_EQ(diff.lastError.rfind(row.start, 0), 0u) << diff.lastError;
		EXPECT_EQ(ReadFile("outside.txt"), "keep");
		// The rows whose name is ".." or "" would name the parent or the target itself; the target
		// must survive them.
		EXPECT_TRUE(Exists("to"));
	}
}

// The entry folder here is an absolute path.
TEST_F(ApplyToFolderTest, AnAbsoluteEntryFolderIsRefusedAlsoForTheEmptyTarget)
{
	// With the current folder as the target (the empty text), an entry folder that starts
	// with "/" would name a path from the root.
	WriteFile("victim/keep.txt", "keep");
	WriteFile("from/0", "evil");
	DiffEntry write = Entry('n', false, "", "new.txt"), remove = Entry('d', false, "", "keep.txt");
	write.relFolder = remove.relFolder = Path("victim");
	for(const DiffEntry& e : {write, remove}) {
		SCOPED_TRACE(e.action);
		diff.entries = {e};
		EXPECT_FALSE(diff.ApplyToFolder("", Path("from"), 0));
		EXPECT_THAT(diff.lastError, ::testing::EndsWith(Path("victim") + "/" + e.name + ". Invalid argument"));
		// With a target folder the same entry lies inside it.
		EXPECT_EQ(diff.ApplyToFolder(Path("to"), Path("from"), 0), e.action == 'd') << diff.lastError;
	}
	EXPECT_EQ(fw::testing::RunCommand({"ls", Path("victim")}).out, "keep.txt\n");
	EXPECT_FALSE(Exists("to" + Path("victim") + "/new.txt")); // its folder does not exist there
}

TEST_F(ApplyToFolderTest, LinksInTheTargetFolderAreNeverWrittenThrough)
{
	WriteFile("outside/keep.txt", "keep");
	chmod(Path("outside/keep.txt").c_str(), 0444);
	WriteFile("from/0", "evil");
	struct Row {
		const char* what;
		DiffEntry entry;
		bool result;
	} rows[] = {
		{"new file below a linked folder", Entry('n', false, "/sub", "new.txt"), false},
		{"update of a linked file replaces the link", Entry('u', false, "", "file-link"), true},
		{"deletion below a linked folder", Entry('d', false, "/sub", "keep.txt"), false},
		{"deletion of the link itself", Entry('d', false, "", "file-link"), true},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		// Both links are made again each row because the 'u' and 'd' rows replace or remove
		// "file-link"; they are unlinked at the end of the row.
		symlink(Path("outside").c_str(), Path("to/sub").c_str());
		symlink(Path("outside/keep.txt").c_str(), Path("to/file-link").c_str());
		// OVERRIDE_READONLY is set so the 0444 file outside would be made writable if any step
		// followed a link to it.
		EXPECT_EQ(Apply({row.entry}, OVERRIDE_READONLY), row.result) << diff.lastError;
		if(!row.result) {
			EXPECT_THAT(diff.lastError, ::testing::EndsWith(". Too many levels of symbolic links"));
		}
		EXPECT_EQ(ReadFile("outside/keep.txt"), "keep");
		EXPECT_FALSE(Exists("outside/new.txt"));
		struct stat st;
		ASSERT_EQ(stat(Path("outside/keep.txt").c_str(), &st), 0);
		// The unchanged 0444 mode shows the read-only override did not reach through the link.
		EXPECT_EQ(st.st_mode & 0777, 0444u);
		if(row.entry.action == 'u') {
			ASSERT_EQ(lstat(Path("to/file-link").c_str(), &st), 0);
			EXPECT_TRUE(S_ISREG(st.st_mode));
			// lstat proves the link itself was replaced by a regular file holding entry 0's
			// source.
			EXPECT_EQ(ReadFile("to/file-link"), "evil");
		}
		unlink(Path("to/file-link").c_str());
		unlink(Path("to/sub").c_str());
	}
}

// The counts are set by hand to match the entries: files a (3) and b (4) give totalSize 7, plus
// one folder; useId is true.
FolderSnapshot Source()
{
	FolderSnapshot s(true, 0);
	s.basePath = "/base";
	s.entries = {SnapshotEntry(true, "sub", "", 0, kNoon, 0), SnapshotEntry(false, "a", "/sub", 3, kNoon, 7),
	             SnapshotEntry(false, "b", "", 4, kNoon, 8)};
	s.fileCount = 2;
	s.folderCount = 1;
	s.totalSize = 7;
	return s;
}

// The result takes entries, basePath and useId from the source but keeps its own flags (2) and
// lastError.
TEST(ApplyDiff, EmptyListCopiesTheSource)
{
	FolderSnapshot result(false, 2);
	result.SetError("own");
	FolderDiff diff;
	ASSERT_TRUE(result.ApplyDiff(Source(), diff));
	EXPECT_THAT(Listing(result), ElementsAre("|sub|d", "/sub|a|f", "|b|f"));
	EXPECT_EQ(result.basePath, "/base");
	EXPECT_EQ(result.GetCount(), 3);
	EXPECT_EQ(result.GetTotalSize(), 7);
	EXPECT_TRUE(result.useId);
	EXPECT_EQ(result.flags, 2);
	EXPECT_EQ(result.lastError, "own");
}

// Traced: "a" updated in place, 'd' removes the one "b", then two 'n' add two, so fileCount is 2 -
// 1 + 2 = 3.
TEST(ApplyDiff, AppliesNewUpdateAndDeleteInOrder)
{
	FolderDiff diff;
	diff.entries = {Entry('u', false, "/SUB", "A", 30, kNoon + 5, 70), Entry('d', false, "", "b"),
	                Entry('n', false, "", "b", 1, kNoon, 1), Entry('n', false, "", "b", 1, kNoon, 1)};
	FolderSnapshot result(false, 0);
	ASSERT_TRUE(result.ApplyDiff(Source(), diff));
	// No lookup for 'n': an entry added twice is there twice. The update found "a"
	// without regard to case and gave it the list's spelling of its name.
	EXPECT_THAT(Listing(result), ElementsAre("|sub|d", "/sub|A|f", "|b|f", "|b|f"));
	const SnapshotEntry& a = result.GetEntry(1);
	EXPECT_EQ(a.length, 30);
	EXPECT_EQ(a.time, kNoon + 5);
	EXPECT_EQ(a.id, 70);
	EXPECT_EQ(result.fileCount, 3);
	EXPECT_EQ(result.GetTotalSize(), 7); // not recomputed

	// A 'd' removes the first of two equal entries only.
	FolderSnapshot again(false, 0);
	// Applied to the previous result, which holds "b" twice.
	diff.entries = {Entry('d', false, "", "b")};
	ASSERT_TRUE(again.ApplyDiff(result, diff));
	EXPECT_THAT(Listing(again), ElementsAre("|sub|d", "/sub|A|f", "|b|f"));
	EXPECT_EQ(again.fileCount, 2);
}

// A 'p' that names an existing entry fails with "Problem found"; one naming an absent entry, like
// a 'u' whose folder flag does not match, fails with no message.
TEST(ApplyDiff, ProblemAndMissingEntriesFail)
{
	FolderSnapshot result(false, 0);
	FolderDiff diff;
	diff.entries = {Entry('p', false, "", "b")};
	EXPECT_FALSE(result.ApplyDiff(Source(), diff));
	EXPECT_EQ(result.lastError, "Problem found");

	FolderSnapshot other(false, 0);
	diff.entries = {Entry('p', false, "", "absent")};
	EXPECT_FALSE(other.ApplyDiff(Source(), diff));
	EXPECT_EQ(other.lastError, "");
	diff.entries = {Entry('u', true, "", "b")}; // b is a file
	EXPECT_FALSE(other.ApplyDiff(Source(), diff));
	EXPECT_EQ(other.lastError, "");
}

} // namespace
