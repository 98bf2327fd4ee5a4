// Sorting snapshot entries and looking entries up.
#include "temp_folder_fixture.h"

using namespace talvex;
using ::testing::ElementsAre;

namespace {

SnapshotEntry File(const char* name, int64 length = 0, Time time = Time(), const char* folder = "")
{
	return SnapshotEntry(false, name, folder, length, time, 0);
}
SnapshotEntry Folder(const char* name, const char* folder = "")
{
	return SnapshotEntry(true, name, folder, 0, Time(), 0);
}

std::vector<String> Names(const FolderSnapshot& s)
{
	std::vector<String> r;
	for(const SnapshotEntry& e : s.entries)
		r.push_back(e.name);
	return r;
}

FolderSnapshot Mixed()
{
	FolderSnapshot s(false, 0);
	s.entries = {File("b.txt"), File("A.txt"), Folder("z"), File("10.txt"), File("9.txt")};
	return s;
}

TEST(SnapshotSort, ByNameFoldersFirstThenNumbersThenTextWithoutCase)
{
	FolderSnapshot s = Mixed();
	s.SortByName(true);
	EXPECT_THAT(Names(s), ElementsAre("z", "9.txt", "10.txt", "A.txt", "b.txt"));
	// Descending reverses the text names only: folders and numbered names keep their place.
	s.SortByName(false);
	EXPECT_THAT(Names(s), ElementsAre("z", "9.txt", "10.txt", "b.txt", "A.txt"));
}

TEST(SnapshotSort, LeadingNumbersCompareByValueAndStopAtTheIntLimit)
{
	FolderSnapshot s(false, 0);
	s.SortByName(true);
	struct Row {
		const char* a;
		const char* b;
		bool less, greater;
	} rows[] = {
		{"007", "7", false, false}, // both 7
		{"1a", "1b", false, false},
		{"2", "10", true, false},
		{"99999999999", "2147483647", false, false}, // both stop at 2147483647
		{"2147483646", "99999999999", true, false},
		{"5", "", true, false}, // an empty name does not start with a digit
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(String(row.a) + " vs " + row.b);
		EXPECT_EQ(File(row.a) < File(row.b), row.less);
		EXPECT_EQ(File(row.b) < File(row.a), row.greater);
	}
}

TEST(SnapshotSort, BySizeAndByDateInBothDirections)
{
	FolderSnapshot s(false, 0);
	s.entries = {File("m", 50, Time(2009, 3, 7, 12, 0, 0)), Folder("dir"),
	             File("s", 5, Time(2010, 1, 1, 0, 0, 0)), File("n", 7, Time()),
	             File("l", 500, Time(2009, 3, 7, 11, 59, 59))};
	s.SortBySize(false);
	EXPECT_THAT(Names(s), ElementsAre("dir", "l", "m", "n", "s"));
	s.SortBySize(true);
	EXPECT_THAT(Names(s), ElementsAre("dir", "s", "n", "m", "l"));
	s.SortByDate(true); // the null time is the earliest
	EXPECT_THAT(Names(s), ElementsAre("dir", "n", "l", "m", "s"));
	s.SortByDate(false);
	EXPECT_THAT(Names(s), ElementsAre("dir", "s", "m", "l", "n"));
}

TEST(SnapshotSort, IgnoresTheFolderOfAnEntry)
{
	FolderSnapshot s(false, 0);
	s.entries = {File("c", 0, Time(), ""), File("b", 0, Time(), "/z"), File("a", 0, Time(), "/y")};
	s.SortByName(true);
	EXPECT_THAT(Names(s), ElementsAre("a", "b", "c"));
}

TEST(SnapshotSort, ConstructionAndFolderSizeResetTheCriterionToNameAscending)
{
	FolderSnapshot s(false, 0);
	s.SortBySize(false);
	EXPECT_TRUE(File("b", 9) < File("a", 1));
	FolderSnapshot other(false, 0);
	EXPECT_TRUE(File("a", 1) < File("b", 9));
	s.SortByDate(false);
	FolderSize("/nonexistent-folder-for-the-test");
	EXPECT_TRUE(File("a", 1) < File("b", 9));
	EXPECT_FALSE(File("b", 1) < File("a", 9));
}

TEST(SnapshotFind, MatchesFolderAndNameWithoutCaseAndTheKindExactly)
{
	FolderSnapshot s(false, 0);
	EXPECT_EQ(s.Find("", "a", false), -1); // empty snapshot
	s.entries = {Folder("a.txt", "/sub"), File("a.txt", 0, Time(), "/other"), File("a.txt", 0, Time(), "/sub"),
	             File("A.TXT", 0, Time(), "/SUB")};
	EXPECT_EQ(s.Find("/Sub", "A.TXT", false), 2); // the first match
	EXPECT_EQ(s.Find("/Sub", "A.TXT", true), 0);
	EXPECT_EQ(s.Find("", "a.txt", false), -1);
	EXPECT_EQ(s.Find("/sub", "b.txt", false), -1);
	// Letters beyond ASCII compare without case too, also after an ASCII prefix.
	s.entries.push_back(File("Ärger.txt", 0, Time(), "/Über"));
	s.entries.push_back(File("aÄ", 0, Time(), ""));
	EXPECT_EQ(s.Find("/über", "ärger.TXT", false), 4);
	EXPECT_EQ(s.Find("", "AÄ", false), 5);
	EXPECT_EQ(s.Find("", "aä2", false), -1);
}

TEST(SnapshotFind, FindNearProbesOutwardsFromTheIndex)
{
	// Each row marks which of the five entries match; the answer shows the probe order
	// index, index + 1, index - 1, index + 2, ... with index clipped to n - 2.
	struct Row {
		const char* matching; // one letter per entry: 'x' matches
		int index;
		int found;
	} rows[] = {
		{"xxxxx", 1, 1},
		{"x.x..", 1, 2},
		{"x..x.", 1, 0},
		{"...xx", 1, 3},
		{"....x", 1, 4},
		{"xxxxx", 4, 3},
		{"xx..x", 4, 4},
		{"xx.x.", 4, 3},
		{"x.x..", 4, 2},
		{"x....", 4, 0},
		{".....", 2, -1},
		{"xx...", 9, 1},
	};
	FolderSnapshot other(false, 0);
	other.entries.assign(10, File("target"));
	for(const Row& row : rows) {
		SCOPED_TRACE(String(row.matching) + " from " + std::to_string(row.index));
		FolderSnapshot s(false, 0);
		for(const char* m = row.matching; *m; m++)
			s.entries.push_back(*m == 'x' ? File("TARGET") : File("other"));
		EXPECT_EQ(s.FindNear(other, row.index), row.found);
	}
}

TEST(SnapshotFind, FindNearOnTinySnapshots)
{
	FolderSnapshot other(false, 0), s(false, 0);
	other.entries = {File("a"), File("b"), File("c")};
	EXPECT_EQ(s.FindNear(other, 2), -1);
	s.entries = {File("c")};
	EXPECT_EQ(s.FindNear(other, 2), 0);
	EXPECT_EQ(s.FindNear(other, 0), -1);
	s.entries = {Folder("c")};
	EXPECT_EQ(s.FindNear(other, 2), -1);
}

TEST(SnapshotFind, TheExactlyNamedEntryComesBeforeOneThatDiffersInCase)
{
	// "Case" and "case" are two files here: a lookup without regard to case is only the
	// fallback for a name that has no exact twin.
	FolderSnapshot s(false, 0);
	s.entries = {File("case", 0, Time(), "/Sub"), File("Case", 0, Time(), "/sub"), File("case", 0, Time(), "/sub"),
	             File("\xC3\xA4"), File("\xC3\x84")}; // ä, Ä
	EXPECT_EQ(s.Find("/sub", "case", false), 2);
	EXPECT_EQ(s.Find("/sub", "Case", false), 1);
	EXPECT_EQ(s.Find("/SUB", "CASE", false), 0); // no exact twin: the first loose match
	EXPECT_EQ(s.Find("", "\xC3\x84", false), 4);

	FolderSnapshot other(false, 0);
	other.entries = {File("case", 0, Time(), "/sub"), File("Case", 0, Time(), "/sub"), File("CASE", 0, Time(), "/sub"),
	                 File("\xC3\xA4"), File("\xC3\x84")};
	EXPECT_EQ(s.FindNear(other, 0), 2); // exact, though the loose match at 0 is nearer
	EXPECT_EQ(s.FindNear(other, 1), 1);
	EXPECT_EQ(s.FindNear(other, 2), 2); // loose: of 0, 1 and 2 the one at the index itself
	EXPECT_EQ(s.FindNear(other, 3), 3);
	EXPECT_EQ(s.FindNear(other, 4), 4);
}

} // namespace
