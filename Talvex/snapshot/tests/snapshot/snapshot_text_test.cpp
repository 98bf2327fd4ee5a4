// The text form of a snapshot: writing, appending and loading.
#include "temp_folder_fixture.h"

#include <algorithm>
#include <climits>
#include <random>

using namespace talvex;
using namespace talvex::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Shared write time for the hand-built entries; the text form prints it month first, as 03/07/2009
// 14:05:09.
const Time kTime(2009, 3, 7, 14, 5, 9);

// Builds a snapshot by hand rather than by scanning, so that it can hold an id of -1, the largest
// int64 id and a null time, none of which a plain scan of simple files yields.
FolderSnapshot Sample()
{
	FolderSnapshot s(true, 0);
	// The constructor takes isFolder, name, relFolder, length, time and id in that order; the text
	// form writes relFolder first, then name.
	s.entries = {SnapshotEntry(true, "sub", "", 0, Time(2009, 3, 7, 14, 0, 0), 0),
	             SnapshotEntry(false, "c.txt", "/sub", 120, kTime, 0),
	             SnapshotEntry(false, "one", "/sub", 1, Time(2009, 3, 7), -1),
	             SnapshotEntry(false, "nul", "", 0, Time(), 9223372036854775807LL)};
	// The counts are set by hand to match the four entries; totalSize is 120 + 1, the two
	// non-empty files.
	s.fileCount = 3;
	s.folderCount = 1;
	s.totalSize = 121;
	s.basePath = "/base";
	return s;
}

TEST(SnapshotText, OneLineOfSixFieldsPerEntry)
{
	// Each field is followed by "; ", so a line ends in "; \n"; a date without a clock prints
	// 00:00:00, and a null time is an empty field.
	EXPECT_EQ(Sample().ToText(), "; sub; true; 0; 03/07/2009 14:00:00; 0; \n"
	                             "/sub; c.txt; false; 120; 03/07/2009 14:05:09; 0; \n"
	                             "/sub; one; false; 1; 03/07/2009 00:00:00; -1; \n"
	                             "; nul; false; 0; ; 9223372036854775807; \n");
	EXPECT_EQ(FolderSnapshot(false, 0).ToText(), "");
}

TEST_F(TempFolderTest, SnapshotSavedAndLoadedKeepsItsEntriesButNotItsTotals)
{
	String file = Path("snap.txt");
	ASSERT_TRUE(Sample().Save(file.c_str()));
	FolderSnapshot back(false, 0);
	// An error set before loading must survive it, so Load does not reset lastError.
	back.SetError("kept");
	ASSERT_TRUE(back.Load(file.c_str()));
	// The counts come back, but the total size and basePath do not, because the text holds
	// neither.
	ExpectSameEntries(back, Sample());
	EXPECT_EQ(back.fileCount, 3);
	EXPECT_EQ(back.folderCount, 1);
	EXPECT_EQ(back.GetTotalSize(), 0);
	EXPECT_EQ(back.basePath, "");
	EXPECT_EQ(back.lastError, "kept");
}

TEST_F(TempFolderTest, ScannedTreeSurvivesSaveAndLoad)
{
	WriteFile("tree/a b.txt", "with blank");
	// The zero bytes and the later time check that a checksum and a time taken by a real scan keep
	// their values through the text.
	WriteFile("tree/d/e/f.bin", String("\0\1\2", 3), kBaseTime + 3600);
	FolderSnapshot scan(true, 0);
	ASSERT_TRUE(scan.Scan(Path("tree"), "*", true, ""));
	ASSERT_TRUE(scan.Save(Path("tree.txt").c_str()));
	FolderSnapshot back(false, 0);
	ASSERT_TRUE(back.Load(Path("tree.txt").c_str()));
	ExpectSameEntries(back, scan);
}

TEST_F(TempFolderTest, AwkwardNamesSurviveSaveAndLoad)
{
	const char* names[] = {"a;b", "say \"hi\"", " leading", "\tleading tab", "trailing ", "back\\slash",
	                       "\"", ";", "\\", "\"; x; \\\"", "plain", "line\nfeed", "\n", "cr\r", "tab\tin",
	                       "\x01\x1f\x7f", "\\n not a line feed", "\\x41", "ends in a backslash\\"};
	FolderSnapshot s(false, 0);
	for(const char* n : names)
		s.entries.push_back(SnapshotEntry(false, n, String("/") + n, 5, kTime, 7));
	s.entries.push_back(SnapshotEntry(true, "dir", " ;\"", 0, kTime, 0));
	s.fileCount = int(std::size(names));
	s.folderCount = 1;
	ASSERT_TRUE(s.Save(Path("awkward.txt").c_str()));
	FolderSnapshot back(false, 0);
	ASSERT_TRUE(back.Load(Path("awkward.txt").c_str()));
	ExpectSameEntries(back, s);

	// Names without such characters are written as they are.
	EXPECT_THAT(ReadFile("awkward.txt"), ::testing::HasSubstr("/plain; plain; false;"));
	EXPECT_THAT(ReadFile("awkward.txt"), ::testing::HasSubstr("/back\\slash; back\\slash; false;"));
	// No control byte is written inside a field: one line feed per entry.
	String text = ReadFile("awkward.txt");
	// One line feed per entry shows that a line feed inside a name is escaped, not written raw.
	EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), long(s.entries.size()));
	EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x20 && c != '\n'; }),
	          0);
	// In the file the name appears inside quotes, with its line feed written as an escape and its
	// backslash doubled.
	EXPECT_THAT(text, ::testing::HasSubstr("\"/line\\\\nfeed\"; \"line\\\\nfeed\"; false;"));
}

TEST_F(TempFolderTest, EmptySnapshotFileLoadsAsFalse)
{
	ASSERT_TRUE(FolderSnapshot(false, 0).Save(Path("empty.txt").c_str()));
	EXPECT_EQ(ReadFile("empty.txt"), "");
	FolderSnapshot back = Sample();
	// A failed load still empties the entries left over from Sample.
	EXPECT_FALSE(back.Load(Path("empty.txt").c_str()));
	EXPECT_THAT(back.entries, IsEmpty());
	EXPECT_EQ(back.GetCount(), 0);
	EXPECT_FALSE(back.Load(Path("missing.txt").c_str()));
}

TEST_F(TempFolderTest, LoaderReadsFieldsAsOneStreamOfTokens)
{
	struct Row {
		const char* what;
		String text;
		std::vector<String> listing;
	} rows[] = {
		{"'True' is not true", "; d; True; 0; ; 0; \n", {"|d|f"}},
		{"last line without a line feed is not read", "; a; false; 1; ; 0; \n; b; false; 1; ; 0; ", {"|a|f"}},
		{"carriage returns are white space", "; a; false; 1; ; 0; \r\n; b; true; 0; ; 0; \r\n", {"|a|f", "|b|d"}},
		{"an empty line at the end is no entry", "; a; false; 1; ; 0; \n\n", {"|a|f"}},
		{"no line feed at all", "; a; false; 1; ; 0; ", {}},
		{"unquoted leading blanks are lost", ";    a; false; 1; ; 0; \n", {"|a|f"}},
		{"a ';' shifts later fields", "; a;b; false; 1; ; 0; \n", {"|a|f"}},
		// A line feed inside a field, as an older writer left it, ends no entry.
		{"line feed inside a name", "; a\nb; false; 1; ; 0; \n; c; true; 0; ; 0; \n", {"|a\nb|f", "|c|d"}},
		// The reader stops at a zero byte where a field starts, and so does the count.
		{"zero byte ends the text", String("; a; false; 1; ; 0; \n\0; b; false; 1; ; 0; \n", 43), {"|a|f"}},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		WriteFile("in.txt", row.text);
		FolderSnapshot s(false, 0);
		// Every row loads as true, even when entries are dropped; only the listing shows the
		// effect.
		EXPECT_TRUE(s.Load(Path("in.txt").c_str()));
		EXPECT_EQ(Listing(s), row.listing);
		EXPECT_EQ(s.GetCount(), int(row.listing.size()));
	}
}

TEST_F(TempFolderTest, AppendedSnapshotsLoadAsOne)
{
	String file = Path("log.txt");
	FolderSnapshot one(false, 0), two(false, 0);
	one.entries = {SnapshotEntry(false, "a", "", 1, kTime, 0)};
	two.entries = {SnapshotEntry(true, "b", "", 0, kTime, 0), SnapshotEntry(false, "c", "/b", 2, kTime, 0)};
	// Neither snapshot sets fileCount or folderCount, so the counts checked below are derived by
	// Load from the entries it reads: two files and one folder.
	ASSERT_TRUE(one.Append(file.c_str())); // creates the file
	ASSERT_TRUE(two.Append(file.c_str()));
	FolderSnapshot back(false, 0);
	ASSERT_TRUE(back.Load(file.c_str()));
	EXPECT_THAT(Listing(back), ElementsAre("|a|f", "|b|d", "/b|c|f"));
	EXPECT_EQ(back.fileCount, 2);
	EXPECT_EQ(back.folderCount, 1);
	// Save and Append both fail rather than create a missing folder.
	EXPECT_FALSE(one.Save(Path("no/such/folder/x.txt").c_str()));
	EXPECT_FALSE(one.Append(Path("no/such/folder/x.txt").c_str()));
}

TEST_F(TempFolderTest, TruncatedAndMutatedSnapshotTextsLoadWithoutHarm)
{
	FolderSnapshot s = Sample();
	s.entries.push_back(SnapshotEntry(false, "q;\"uote", " x", 3, kTime, 4));
	const String text = s.ToText();
	// Every prefix, from one byte to all but the last, must load, and the count must agree with
	// the list.
	for(size_t n = 1; n < text.size(); n++) {
		WriteFile("cut.txt", text.substr(0, n));
		FolderSnapshot back(false, 0);
		EXPECT_TRUE(back.Load(Path("cut.txt").c_str()));
		EXPECT_EQ(back.GetCount(), int(back.entries.size()));
	}
	// The fixed seed makes every run try the same 300 mutations.
	std::mt19937 random(12345);
	for(int round = 0; round < 300; round++) {
		String t = text;
		for(int k = 0; k < 4; k++)
			t[random() % t.size()] = "\"\\;\n \0x9"[random() % 8];
		WriteFile("mutated.txt", t);
		FolderSnapshot back(false, 0);
		EXPECT_TRUE(back.Load(Path("mutated.txt").c_str()));
		EXPECT_EQ(back.GetCount(), int(back.entries.size()));
	}
}

// Both loaders size the list by what the file holds: blank lines are no entries, and a
// file of line feeds or lone separators cannot make a list many times its own size.
TEST_F(TempFolderTest, ListsLoadedFromMalformedTextsStaySmall)
{
	// A snapshot entry is six fields; the diff entry below it is ten.
	const String snapshotLine = "; a; false; 1; ; 2; \n";
	const String diffLine = "n; false; ; a; 0; 0; ; ; 1; 0; \n";
	struct Row {
		String text;
		int snapshots, diffs;
	} rows[] = {
		{"\n\n\n", 0, 0},
		{"\n" + snapshotLine + "\n\n" + snapshotLine + "\r\n\n", 2, 2},
		{diffLine + "\n" + diffLine, 2, 2},
		{String(4 << 20, '\n'), 0, 0},
		{[] { String t; for(int i = 0; i < 600000; i++) t += ";\n"; return t; }(), 100000, 60000},
	};
	// The same file is given to both loaders; each must accept it and size its list only by the
	// fields it holds.
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text.substr(0, 60));
		WriteFile("list.txt", r.text);
		FolderSnapshot snapshot(false, 0);
		FolderDiff diff;
		EXPECT_TRUE(snapshot.Load(Path("list.txt").c_str()));
		EXPECT_TRUE(diff.Load(Path("list.txt").c_str()));
		EXPECT_EQ(snapshot.GetCount(), r.snapshots);
		EXPECT_EQ(int(snapshot.entries.size()), r.snapshots);
		EXPECT_EQ(diff.GetCount(), r.diffs);
	}
}

} // namespace
