// The text form of a difference list: writing and loading.
#include "temp_folder_fixture.h"

#include <random>

using namespace talvex;
using namespace talvex::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A fixed time, written in the text as 03/07/2009 14:05:09 (month, day, year).
const Time kTime(2009, 3, 7, 14, 5, 9);

// Only these four fields are set; the rest keep their defaults, which the expected text shows as 0
// for numbers and an empty field for a Null time.
DiffEntry Entry(char action, bool isFolder, const char* folder, const char* name)
{
	DiffEntry e;
	e.action = action;
	e.isFolder = isFolder;
	e.relFolder = folder;
	e.name = name;
	return e;
}

// Holds one entry for each of the four actions. The 'd' entry has only a secondary time and the
// 'p' entry has no time at all.
FolderDiff Sample()
{
	FolderDiff d;
	DiffEntry n = Entry('n', false, "/sub", "a.txt");
	n.timeMaster = kTime;
	n.lengthMaster = 5;
	DiffEntry u = Entry('u', false, "", "b");
	u.idMaster = 18446744073709551615u; // a checksum of -1
	// 2^63, one past the largest signed 64-bit value, so a signed read would turn it negative.
	u.idSecondary = 9223372036854775808u;
	u.timeMaster = kTime;
	u.timeSecondary = Time(2001, 12, 31, 23, 59, 59);
	u.lengthMaster = 1;
	u.lengthSecondary = 2;
	DiffEntry del = Entry('d', true, "", "old");
	del.timeSecondary = kTime;
	d.entries = {n, u, del, Entry('p', false, "/x", "y")};
	return d;
}

TEST(DiffText, OneLineOfTenFieldsPerEntry)
{
	// Fields in order: action, folder flag, relFolder, name, the master and secondary ids, the
	// master and secondary times, the master and secondary lengths. Each field is followed by ";
	// ".
	EXPECT_EQ(Sample().ToText(),
	          "n; false; /sub; a.txt; 0; 0; 03/07/2009 14:05:09; ; 5; 0; \n"
	          "u; false; ; b; 18446744073709551615; 9223372036854775808; 03/07/2009 14:05:09; "
	          "12/31/2001 23:59:59; 1; 2; \n"
	          "d; true; ; old; 0; 0; ; 03/07/2009 14:05:09; 0; 0; \n"
	          "p; false; /x; y; 0; 0; ; ; 0; 0; \n");
	EXPECT_EQ(FolderDiff().ToText(), "");
}

TEST_F(TempFolderTest, DiffSavedAndLoadedKeepsEveryFieldAndUnsignedNumbers)
{
	ASSERT_TRUE(Sample().Save(Path("diff.txt").c_str()));
	FolderDiff back;
	// Set before loading, so the check below shows that a successful load leaves lastError
	// untouched.
	back.SetError("kept");
	ASSERT_TRUE(back.Load(Path("diff.txt").c_str()));
	ExpectSameEntries(back, Sample());
	EXPECT_EQ(back.lastError, "kept");
}

TEST_F(TempFolderTest, DiffWithAwkwardNamesSurvivesSaveAndLoad)
{
	FolderDiff d;
	// Each string is used as both folder and name, putting separators, quotes, edge blanks and
	// backslashes into the fields the writer must escape.
	for(const char* n : {"a;b", "say \"hi\"", "  two blanks", "\\", "\"; n; \\\"", "end "}) {
		DiffEntry e = Entry('n', false, n, n);
		e.timeMaster = kTime;
		d.entries.push_back(e);
	}
	ASSERT_TRUE(d.Save(Path("awkward.txt").c_str()));
	FolderDiff back;
	ASSERT_TRUE(back.Load(Path("awkward.txt").c_str()));
	ExpectSameEntries(back, d);
}

TEST_F(TempFolderTest, EmptyOrMissingDiffFileLoadsAsFalse)
{
	ASSERT_TRUE(FolderDiff().Save(Path("empty.txt").c_str()));
	EXPECT_EQ(ReadFile("empty.txt"), "");
	// Starts with Sample's four entries, so the failed load below must clear them.
	FolderDiff back = Sample();
	EXPECT_FALSE(back.Load(Path("empty.txt").c_str()));
	EXPECT_THAT(back.entries, IsEmpty());
	EXPECT_FALSE(back.Load(Path("missing.txt").c_str()));
	EXPECT_FALSE(Sample().Save(Path("no/folder/d.txt").c_str()));
}

TEST_F(TempFolderTest, DiffLoaderEdgeCases)
{
	// Carriage returns read as white space; the last line without a line feed is not read.
	WriteFile("in.txt", "u; TRUE; ; a; 1; 2; 03/07/2009 14:05:09; 03/07/2009 14:05:10; 3; 4; \r\n"
	                    "  d; true; ; b; 0; 0; ; ; 0; 0; \r\n"
	                    "n; false; ; c; 0; 0; ; ; 0; 0; ");
	FolderDiff d;
	ASSERT_TRUE(d.Load(Path("in.txt").c_str()));
	EXPECT_THAT(Listing(d), ElementsAre("u |a", "d |b/"));
	// The "\r" before the line feed does not spoil the last two fields of the line.
	EXPECT_EQ(d.GetEntry(0).timeSecondary, Time(2009, 3, 7, 14, 5, 10));
	EXPECT_EQ(d.GetEntry(0).lengthSecondary, 4u);

	// A secondary time that does not parse keeps what the master time gave.
	WriteFile("in.txt", "u; false; ; a; 0; 0; 03/07/2009 14:05:09; garbage; 0; 0; \n"
	                    "n; false; ; b; 0; 0; 03/07/2009 14:05:09; ; 0; 0; \n");
	ASSERT_TRUE(d.Load(Path("in.txt").c_str()));
	EXPECT_EQ(d.GetEntry(0).timeSecondary, kTime);
	EXPECT_EQ(d.GetEntry(1).timeSecondary, Time()); // empty: Null

	// Text that is not a difference list still loads, one entry per line feed that the
	// reader meets between fields; one inside a field ends no entry.
	WriteFile("in.txt", "hello; world; \nagain\n");
	ASSERT_TRUE(d.Load(Path("in.txt").c_str()));
	ASSERT_EQ(d.GetCount(), 1);
	// The action takes the first character of its field: "hello" gives 'h'.
	EXPECT_EQ(d.GetEntry(0).action, 'h');
	EXPECT_EQ(d.GetEntry(0).relFolder, "again\n");
	WriteFile("in.txt", "hello\nworld\n");
	ASSERT_TRUE(d.Load(Path("in.txt").c_str()));
	EXPECT_EQ(d.GetCount(), 0);
}

TEST_F(TempFolderTest, TruncatedAndMutatedDiffTextsLoadWithoutHarm)
{
	// Adds a folder name with a blank, a separator and a quote, so that cuts and mutations fall
	// inside escaped text.
	FolderDiff d = Sample();
	d.entries.push_back(Entry('n', true, " q;\"", "\\"));
	const String text = d.ToText();
	// Every prefix from one byte to one short of the whole must load without failing, even though
	// the cut-off last line is dropped.
	for(size_t n = 1; n < text.size(); n++) {
		WriteFile("cut.txt", text.substr(0, n));
		FolderDiff back;
		EXPECT_TRUE(back.Load(Path("cut.txt").c_str()));
	}
	// The fixed seed makes each run mutate the same bytes.
	std::mt19937 random(54321);
	// Each round replaces four random bytes with one of the eight characters of the literal, NUL
	// among them.
	for(int round = 0; round < 300; round++) {
		String t = text;
		for(int k = 0; k < 4; k++)
			t[random() % t.size()] = "\"\\;\n \0x9"[random() % 8];
		WriteFile("mutated.txt", t);
		FolderDiff back;
		EXPECT_TRUE(back.Load(Path("mutated.txt").c_str()));
	}
}

} // namespace
