/*
 * Tests the path text functions: joining with AppendFileName, splitting a path at '/' into name,
 * title, extension, folder and directory, normalising with GetFullPath, taking relative paths from
 * the current directory, and reading the home folder from HOME.
 */
#include <framework/core/Path.h>

#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(Path, AppendFileNamePutsOneSeparatorOnlyWhereNeitherSideHasOne)
{
	struct Row {
		String folder, name, joined;
	};
	// A separator is added only when neither side has one at the join. An empty name still gets
	// one: "a" and "" give "a/".
	const Row rows[] = {
		{"/a", "b", "/a/b"},
		{"/a/", "b", "/a/b"},
		{"/a", "/b", "/a/b"},
		{"/a/", "/b", "/a//b"}, // only added, never removed
		{"", "b", "b"},
		{"a", "", "a/"},
		{"/", "x y", "/x y"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.folder + " + " + r.name);
		EXPECT_EQ(AppendFileName(r.folder, r.name), r.joined);
	}
}

TEST(Path, ComponentsSplitAtSlashOnly)
{
	struct Row {
		String path, name, title, ext, folder, directory;
	};
	// The folder has no trailing slash except for the root, while the directory always keeps one.
	// A name that starts with a dot, such as ".lnk", is all extension with an empty title. A path
	// ending in '/' has an empty name.
	const Row rows[] = {
		{"/a/b.txt", "b.txt", "b", ".txt", "/a", "/a/"},
		{"/a/b.tar.gz", "b.tar.gz", "b.tar", ".gz", "/a", "/a/"},
		{"/a.b/c", "c", "c", "", "/a.b", "/a.b/"}, // a dot in a folder is no extension
		{"b.lnk", "b.lnk", "b", ".lnk", "", ""},
		{".lnk", ".lnk", "", ".lnk", "", ""},
		{"/dir.lnk/", "", "", "", "/dir.lnk", "/dir.lnk/"},
		{"/a", "a", "a", "", "/", "/"},
		{"src.tpp", "src.tpp", "src", ".tpp", "", ""},
		{"C:\\a\\b.txt", "C:\\a\\b.txt", "C:\\a\\b", ".txt", "", ""}, // backslash is a letter here
		{"/x/K\xC3\xB6ln.d\xC3\xA9", "K\xC3\xB6ln.d\xC3\xA9", "K\xC3\xB6ln", ".d\xC3\xA9", "/x", "/x/"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.path);
		EXPECT_EQ(GetFileName(r.path), r.name);
		EXPECT_EQ(GetFileTitle(r.path), r.title);
		EXPECT_EQ(GetFileExt(r.path), r.ext);
		EXPECT_EQ(GetFileFolder(r.path), r.folder);
		EXPECT_EQ(GetFileDirectory(r.path), r.directory);
	}
}

TEST(Path, GetFullPathNormalisesTheText)
{
	struct Row {
		String path, full;
	};
	const Row rows[] = {
		{"/a/b/../c", "/a/c"},
		{"/a/./b//c", "/a/b/c"},
		{"/a/b/", "/a/b/"}, // the trailing separator stays
		{"/..", "/"},
		{"/", "/"},
		{"//", "/"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.path);
		EXPECT_EQ(GetFullPath(r.path), r.full);
	}
}

TEST(Path, RelativePathsAreTakenFromTheCurrentDirectory)
{
	fw::testing::TempFolder tmp;
	String before = GetCurrentDirectory();
	ASSERT_EQ(chdir(tmp.Path().c_str()), 0);
	// The expected value is taken from GetCurrentDirectory after the change, so the check does not
	// depend on how tmp.Path() is spelled.
	String cwd = GetCurrentDirectory();
	// "x" does not exist, so ".." is resolved in the text, not on the disk.
	String full = GetFullPath("x/../y z");
	String empty = GetFullPath("");
	ASSERT_EQ(chdir(before.c_str()), 0);
	EXPECT_EQ(full, cwd + "/y z");
	EXPECT_EQ(empty, cwd);
}

TEST(Path, HomeDirectoryIsHome)
{
	// ScopedEnv sets HOME for this scope only. The space in the value is returned unchanged.
	fw::testing::ScopedEnv home("HOME", "/home/some one");
	EXPECT_EQ(GetHomeDirectory(), "/home/some one");
}
