/*
 * Tests the path helpers. ParentFolder, HasParentFolder and NextFolderBelow work on strings alone,
 * while PathWithDiskCase looks each part of a path up on disk to spell it as stored.
 * CreateFolderWithParents builds missing folders, and DeleteMatching removes the entries a
 * wildcard or literal name selects, then the folder itself once nothing is left. Tests that change
 * the working directory restore it before checking, so a failed check cannot leave later tests in
 * the wrong folder.
 */
#include <Talvex/Talvex/PathOps.h>

#include <Talvex/Talvex/FileFlags.h>
#include <testing/TrashHome.h>

#include <framework/core/FileSystem.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fw;
using namespace talvex;
using fw::testing::ReadBack;
using fw::testing::TempFolder;

TEST(PathOps, ParentFolder)
{
	struct Row {
		String path, parent;
	};
	// Only "/" separates parts, and one trailing separator is dropped, so "/a/b/" gives "/a". A
	// name with no separator has the empty parent.
	const Row rows[] = {
		{"/a/b", "/a"},
		{"/a/b/", "/a"},
		{"/a", "/"},
		{"/a/", "/"},
		{"/", "/"},
		{"", ""},
		{"name.txt", ""},
		{"abc", ""},
		{"a/b", "a"},
		{"/a//", "/a"},   // only one trailing separator is ignored
		{"C:\\a\\b", ""}, // a backslash is no separator here
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.path);
		EXPECT_EQ(ParentFolder(r.path), r.parent);
	}
	// HasParentFolder is false only for the empty path and "/" in these rows; "//" and bare names
	// count as having one.
	for(const char* p : {"", "/"})
		EXPECT_FALSE(HasParentFolder(p)) << p;
	for(const char* p : {"/a", "abc", "a", "//"})
		EXPECT_TRUE(HasParentFolder(p)) << p;
}

TEST(PathOps, NextFolderBelow)
{
	struct Row {
		String base, path, next;
	};
	// The result is the path cut at the first separator after base. For base "/a" and
	// "/a/b/c/d.txt", the next "/" after index 2 is at index 4, giving "/a/b"; a trailing "/" on
	// base gives the same.
	const Row rows[] = {
		{"/a", "/a/b/c/d.txt", "/a/b"},
		{"/a/", "/a/b/c/d.txt", "/a/b"},
		{"/a", "/a/b", "/a/b"},
		{"/a/b/c", "/a/b", "/a/b"}, // a base as long as the path: unchanged
		{"", "/a/b", "/a"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.base + " | " + r.path);
		EXPECT_EQ(NextFolderBelow(r.base, r.path), r.next);
	}
}

TEST(PathOps, PathWithDiskCaseSpellsNamesAsStored)
{
	TempFolder tmp;
	tmp.Write("Program Files/X.txt");
	tmp.Write("Program Files/K\xC3\xB6ln");
	tmp.Write("Program Files/a*b");
	tmp.Write("Program Files/aXYb");
	String base = tmp.Path();
	struct Row {
		String path, result;
	};
	// Each part is matched without regard to case, and "//", "." and ".." are resolved. '*' and
	// '?' are ordinary characters: "a?b" would match the three-character "a*b" if '?' were a
	// wildcard, yet it yields "". Any path that names nothing, or passes through a file, also
	// yields "".
	const Row rows[] = {
		{base + "/program files/x.txt", base + "/Program Files/X.txt"},
		{base + "/PROGRAM FILES/k\xC3\xB6LN", base + "/Program Files/K\xC3\xB6ln"},
		{base + "//program files/./../program files/X.TXT", base + "/Program Files/X.txt"},
		{base + "/program files", base + "/Program Files"},
		{base + "/program files/A*B", base + "/Program Files/a*b"}, // a literal star
		{base + "/program files/a?b", ""},
		{base + "/program files/", ""}, // a trailing separator names nothing
		{base + "/missing.txt", ""},
		{base + "/program files/x.txt/more", ""},
		{"/", "/"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.path);
		EXPECT_EQ(PathWithDiskCase(r.path), r.result);
	}

	// A relative path is resolved against the working directory. The expected value uses the
	// directory the process reports after chdir, so the check does not depend on how base was
	// spelled.
	String before = GetCurrentDirectory();
	ASSERT_EQ(chdir(base.c_str()), 0);
	String relative = PathWithDiskCase("program files/x.TXT");
	String cwd = GetCurrentDirectory();
	ASSERT_EQ(chdir(before.c_str()), 0);
	EXPECT_EQ(relative, cwd + "/Program Files/X.txt");
}

TEST(PathOps, PathWithDiskCasePrefersTheExactlyNamedTwin)
{
	TempFolder tmp;
	tmp.Write("A/ABC", "upper");
	tmp.Write("A/abc", "lower");
	tmp.Write("A/Only", "only");
	tmp.Write("A/\xC3\x84.txt"); // non-ASCII letters have no case here
	String base = tmp.Path();
	struct Row {
		String path, result;
	};
	// An entry of the exact case wins over its case twins; otherwise the first match without
	// regard to case is used. Case folding covers ASCII letters only, so a non-ASCII name in
	// another case finds nothing.
	const Row rows[] = {
		{base + "/A/abc", base + "/A/abc"},
		{base + "/A/ABC", base + "/A/ABC"},
		{base + "/A/Abc", base + "/A/ABC"}, // no exact twin: the first without regard to case
		{base + "/a/only", base + "/A/Only"},
		{base + "/A/\xC3\xA4.txt", ""},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.path);
		EXPECT_EQ(PathWithDiskCase(r.path), r.result);
	}
}

TEST(PathOps, CreateFolderWithParents)
{
	TempFolder tmp;
	String z = tmp / "x/y/z";
	// True means the call created the last folder; an existing folder gives false.
	EXPECT_TRUE(CreateFolderWithParents(z.c_str()));
	EXPECT_TRUE(DirectoryExists(z));
	EXPECT_FALSE(CreateFolderWithParents(z.c_str())); // it exists already

	String w = tmp / "x/w/";
	// With the trailing "/", the last step finds "x/w" already made by the parent step, so the
	// call reports false though the folder now exists.
	EXPECT_FALSE(CreateFolderWithParents(w.c_str())); // the parent step made it already
	EXPECT_TRUE(DirectoryExists(w));

	String underFile = tmp.Write("file") + "/a/b";
	EXPECT_FALSE(CreateFolderWithParents(underFile.c_str()));
}

TEST(DeleteMatching, DeletesMatchesThenTheFolderWhenEmpty)
{
	TempFolder tmp;
	tmp.Write("t/a.tmp");
	tmp.Write("t/B.TMP");
	tmp.Write("t/keep.txt");
	tmp.Write("t/dir.tmp/inner/deep.txt");
	// Matching ignores case, so B.TMP goes, and a matching folder goes with everything in it. The
	// call returns false while keep.txt remains; once *.txt removes the last entry, the folder is
	// deleted and the call returns true.
	EXPECT_FALSE(DeleteMatching((tmp / "t/*.tmp").c_str(), 0));
	EXPECT_FALSE(FileExists(tmp / "t/a.tmp"));
	EXPECT_FALSE(FileExists(tmp / "t/B.TMP"));
	EXPECT_FALSE(DirectoryExists(tmp / "t/dir.tmp"));
	EXPECT_TRUE(FileExists(tmp / "t/keep.txt"));

	EXPECT_TRUE(DeleteMatching((tmp / "t/*.txt").c_str(), 0));
	EXPECT_FALSE(DirectoryExists(tmp / "t"));
}

TEST(DeleteMatching, ALiteralNameDeletesOnlyTheEntryOfThatName)
{
	TempFolder tmp;
	tmp.Write("Bd/a.txt");
	tmp.Write("Bd/A.TXT", "twin");
	EXPECT_FALSE(DeleteMatching((tmp / "Bd/a.txt").c_str(), 0));
	EXPECT_FALSE(FileExists(tmp / "Bd/a.txt"));
	EXPECT_EQ(ReadBack(tmp / "Bd/A.TXT"), "twin");
	// Without an exact entry, the name still finds its one match in another case.
	tmp.Write("Cd/Report.TXT");
	tmp.Write("Cd/keep");
	EXPECT_FALSE(DeleteMatching((tmp / "Cd/report.txt").c_str(), 0));
	EXPECT_FALSE(FileExists(tmp / "Cd/Report.TXT"));
	// Wildcards still match without regard to case.
	EXPECT_TRUE(DeleteMatching((tmp / "Bd/*.txt").c_str(), 0));
	EXPECT_FALSE(DirectoryExists(tmp / "Bd"));
}

TEST(DeleteMatching, LiteralFolderNameTakesTheFolderAndItsEmptyParent)
{
	TempFolder tmp;
	tmp.Write("t/sub/x/y.txt");
	// Deleting sub leaves t empty, so t is removed too and the call returns true.
	EXPECT_TRUE(DeleteMatching((tmp / "t/sub").c_str(), 0));
	EXPECT_FALSE(DirectoryExists(tmp / "t"));
}

TEST(DeleteMatching, NeverFollowsLinksOutOfTheTree)
{
	TempFolder tmp;
	String keep = tmp.Write("outside/keep.txt", "keep");
	tmp.Write("t/inside.txt");
	symlink((tmp / "outside").c_str(), (tmp / "t/link").c_str());
	symlink((tmp / "outside/keep.txt").c_str(), (tmp / "t/file-link").c_str());
	chmod(keep.c_str(), 0444);
	// The override clears the read-only state of files in the tree, not of what a link
	// points to.
	EXPECT_TRUE(DeleteMatching((tmp / "t/*").c_str(), OVERRIDE_READONLY));
	// Links are removed as links: their target keeps both its content and its 0444 mode.
	EXPECT_EQ(ReadBack(keep), "keep");
	struct stat st;
	ASSERT_EQ(stat(keep.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0444u);
	EXPECT_FALSE(DirectoryExists(tmp / "t"));
}

TEST(DeleteMatching, WithoutAFolderPartItWorksHereAndReportsFalse)
{
	TempFolder tmp;
	tmp.Write("w/-x.tmp");
	tmp.Write("w/y.txt");
	String before = GetCurrentDirectory();
	ASSERT_EQ(chdir((tmp / "w").c_str()), 0);
	// The pattern has no folder part, so matching runs in the working directory, which is not
	// removed; hence false.
	bool result = DeleteMatching("*.tmp", 0);
	ASSERT_EQ(chdir(before.c_str()), 0);
	EXPECT_FALSE(result);
	EXPECT_FALSE(FileExists(tmp / "w/-x.tmp"));
	EXPECT_TRUE(FileExists(tmp / "w/y.txt"));
}

TEST(DeleteMatching, FlagsApplyToFilesOnly)
{
	TempFolder tmp;
	fw::testing::TrashHome trash(tmp);
	String ro = tmp.Write("t/ro.tmp");
	chmod(ro.c_str(), 0444);
	tmp.Write("t/sub.tmp/f");
	tmp.Write("t/other");
	// With TO_RECYCLE_BIN the matching file moves to the trash, while the matching folder sub.tmp
	// is deleted outright.
	EXPECT_FALSE(DeleteMatching((tmp / "t/*.tmp").c_str(), TO_RECYCLE_BIN));
	EXPECT_TRUE(FileExists(trash.Trash() + "/files/ro.tmp"));
	EXPECT_FALSE(DirectoryExists(trash.Trash() + "/files/sub.tmp")); // folders go for good
	EXPECT_FALSE(DirectoryExists(tmp / "t/sub.tmp"));

	String ro2 = tmp.Write("t/ro2.tmp");
	chmod(ro2.c_str(), 0444);
	// This check runs only when the test is not running as root.
	if(!fw::testing::RunningAsRoot()) {
		DeleteMatching((tmp / "t/*.tmp").c_str(), 0);
		EXPECT_TRUE(FileExists(ro2)); // read-only files stay without the override
	}
	DeleteMatching((tmp / "t/*.tmp").c_str(), OVERRIDE_READONLY);
	EXPECT_FALSE(FileExists(ro2));
}
