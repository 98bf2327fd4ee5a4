/*
 * Tests FindFile, which walks the entries of one folder that match a wildcard or literal name. The
 * helper Names drives it the way callers do: construct, test the object as a bool, and call Next
 * until it turns false. The tests cover the listing order, how case is handled for literal names
 * and for wildcards, the attributes of each entry, that links are not followed, and that a pattern
 * without a folder is resolved against the current directory.
 */
#include <framework/core/FindFile.h>

#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

using namespace fw;
using fw::testing::TempFolder;

namespace {

// Collects every name in the order the search yields it. An unmatched pattern or a missing folder
// makes the object false at once, so the result is empty.
std::vector<String> Names(const String& pattern)
{
	std::vector<String> names;
	for(FindFile ff(pattern); ff; ff.Next())
		names.push_back(ff.GetName());
	return names;
}

} // namespace

TEST(FindFile, ListsInNameOrderWithoutRegardToCaseTiesInByteOrder)
{
	TempFolder tmp;
	for(const char* n : {"b.txt", "B.txt", "a.TXT", "C.dat", ".hidden", "_x", "a b"})
		tmp.Write(n);
	tmp.Folder("Dir");
	// Hidden names and folders are listed too. "a b" comes before "a.TXT" because a space sorts
	// below a dot. "B.txt" and "b.txt" tie without case, and byte order puts 'B' (0x42) first.
	// "_x" comes after every letter, as it would if letters were compared as upper case ('Z' is
	// 0x5A, '_' is 0x5F).
	EXPECT_EQ(Names(tmp / "*"),
	          (std::vector<String>{".hidden", "a b", "a.TXT", "B.txt", "b.txt", "C.dat", "Dir", "_x"}));
	EXPECT_EQ(Names(tmp / "*.txt"), (std::vector<String>{"a.TXT", "B.txt", "b.txt"}));
	EXPECT_EQ(Names(tmp / "c.DAT"), (std::vector<String>{"C.dat"})); // a literal name in any case
	EXPECT_TRUE(Names(tmp / "nothing*").empty());
	// Joining "" gives the folder with a trailing slash, so the pattern has an empty name part.
	EXPECT_TRUE(Names(tmp / "").empty()); // no name part: nothing to match
	EXPECT_TRUE(Names(tmp / "missing/*").empty());
}

TEST(FindFile, ALiteralNameNamesOneEntryTheExactOneFirst)
{
	TempFolder tmp;
	for(const char* n : {"a.txt", "A.TXT", "A.txt", "Only"})
		tmp.Write(n);
	struct Row {
		const char* pattern;
		std::vector<String> names;
	};
	const Row rows[] = {
		{"a.txt", {"a.txt"}},
		{"A.TXT", {"A.TXT"}},
		{"A.txt", {"A.txt"}},
		{"a.TXT", {"A.TXT"}}, // no exact twin: the first without regard to case
		{"only", {"Only"}},
		{"a.tx?", {"A.TXT", "A.txt", "a.txt"}}, // wildcards keep matching every case
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.pattern);
		EXPECT_EQ(Names(tmp / r.pattern), r.names);
	}
}

TEST(FindFile, DescribesEachEntryWithoutFollowingLinks)
{
	TempFolder tmp;
	tmp.Write("f.bin", String(1000, 'x'));
	tmp.Folder("sub");
	ASSERT_EQ(symlink("sub", (tmp / "to-sub").c_str()), 0);
	// The first entry leaves the access time as it is. The second sets the modification time to
	// 1'000'000'000 seconds after the epoch.
	const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
	ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "f.bin").c_str(), times, 0), 0);

	FindFile ff(tmp / "*");
	ASSERT_TRUE(ff);
	EXPECT_EQ(ff.GetName(), "f.bin");
	EXPECT_EQ(ff.GetPath(), tmp / "f.bin");
	EXPECT_TRUE(ff.IsFile());
	EXPECT_EQ(ff.GetLength(), 1000);
	std::time_t written = 1'000'000'000;
	std::tm local;
	localtime_r(&written, &local);
	// GetLastWriteTime is in local time, so the expected Time is built with localtime_r. tm_year
	// and tm_mon are converted to a full year and a 1-based month.
	EXPECT_EQ(ff.GetLastWriteTime(), Time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
	                                      local.tm_hour, local.tm_min, local.tm_sec));
	ASSERT_TRUE(ff.Next());
	EXPECT_EQ(ff.GetName(), "sub");
	EXPECT_TRUE(ff.IsFolder());
	ASSERT_TRUE(ff.Next());
	EXPECT_EQ(ff.GetName(), "to-sub");
	EXPECT_TRUE(ff.IsSymLink());
	EXPECT_FALSE(ff.IsDirectory()); // a walk never leaves the tree through it
	// Once Next fails, no entry is current, so IsFile is false as well.
	EXPECT_FALSE(ff.Next());
	EXPECT_FALSE(ff.IsFile());
}

TEST(FindFile, PatternWithoutFolderSearchesTheCurrentDirectory)
{
	TempFolder tmp;
	tmp.Write("-leading dash.txt");
	String before = GetCurrentDirectory();
	ASSERT_EQ(chdir(tmp.Path().c_str()), 0);
	std::vector<String> names = Names("*.txt");
	// The old directory is restored before any check, so that later tests and the deletion of tmp
	// do not run from inside the folder.
	ASSERT_EQ(chdir(before.c_str()), 0);
	EXPECT_EQ(names, std::vector<String>{"-leading dash.txt"});
}
