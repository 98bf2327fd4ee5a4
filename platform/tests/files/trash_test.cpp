/*
 * Checks MoveToTrash, TrashItemCount and EmptyTrash against the trash-cli programs trash-list,
 * trash-restore and trash-put, which the tests run as child processes. Each test uses TrashHome,
 * so the home trash lives in a temporary folder and the mount list is one the test writes. The
 * tests cover awkward names, repeated names, folders and links, failures and unreadable folders.
 * OtherFileSystem mounts a tmpfs to check the top-folder trashes, and skips when mounting is not
 * allowed.
 */
#include <platform/Trash.h>

#include <testing/Process.h>
#include <testing/TrashHome.h>

#include <framework/core/FindFile.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace fw;
using fw::testing::ReadBack;
using fw::testing::RunProgram;
using fw::testing::TempFolder;
using fw::testing::TrashHome;

namespace {

// Names that a shell or a command line could misread.
const char* const awkwardNames[] = {
	"plain.txt", "with blank.txt", "quote \"double\" 'single'", "K\xC3\xB6ln \xE2\x82\xAC.txt",
	"-leading dash", "percent%20sign", "hash#and?question",
};

} // namespace

TEST(Trash, WhatWeTrashTrashCliListsAndRestores)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	String work = tmp.Folder("work");
	for(const char* name : awkwardNames) {
		SCOPED_TRACE(name);
		String item = tmp.Write(String("work/") + name, name);
		ASSERT_TRUE(platform::MoveToTrash(item));
		EXPECT_FALSE(FileExists(item));
		String listed = RunProgram({"trash-list"}).output;
		// The blank before the path and the newline after it make only the whole decoded path
		// match, not a part of it.
		EXPECT_NE(listed.find(" " + item + "\n"), String::npos) << listed;

		// With "0\n" as input, trash-restore picks the first item it lists in the work folder.
		// Each item is restored before the next is trashed, so there is only one to list.
		String restore = RunProgram({"trash-restore"}, work, "0\n").output;
		ASSERT_TRUE(FileExists(item)) << restore;
		EXPECT_EQ(ReadBack(item), name);
		EXPECT_EQ(platform::TrashItemCount(), 0);
	}
}

TEST(Trash, InfoFileIsWrittenAsTheTrashFormatSays)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	String item = tmp.Write("a b/\xC3\xA9.txt", "x");
	ASSERT_TRUE(platform::MoveToTrash(item));
	String info = ReadBack(trash.Trash() + "/info/\xC3\xA9.txt.trashinfo");
	std::smatch m;
	ASSERT_TRUE(std::regex_match(info, m, std::regex(
		"\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
		<< info;
	// For example, the blank in "a b" becomes %20 and the two bytes of é become %C3%A9, while
	// slashes and dots stay as they are.
	String encoded = tmp.Path() + "/a%20b/%C3%A9.txt";
	EXPECT_EQ(m[1].str(), encoded);
	EXPECT_EQ(ReadBack(trash.Trash() + "/files/\xC3\xA9.txt"), "x");
}

TEST(Trash, SameNameTwiceKeepsBothItems)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	// Three files named same.txt go into one trash as same.txt, same.2.txt and same.3.txt.
	for(const char* folder : {"one", "two", "three"}) {
		String item = tmp.Write(String(folder) + "/same.txt", folder);
		ASSERT_TRUE(platform::MoveToTrash(item)) << folder;
	}
	EXPECT_EQ(platform::TrashItemCount(), 3);
	String listed = RunProgram({"trash-list"}).output;
	for(const char* folder : {"one", "two", "three"})
		EXPECT_NE(listed.find(tmp / folder + "/same.txt"), String::npos) << listed;
}

TEST(Trash, FoldersAndLinksGoWhole)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	String outside = tmp.Write("outside/keep", "keep");
	tmp.Write("tree/sub/deep.txt", "deep");
	// One link inside the tree and one trashed on its own both point at a file outside, which
	// emptying must leave alone.
	symlink(outside.c_str(), (tmp / "tree/link").c_str());
	symlink(outside.c_str(), (tmp / "top-link").c_str());
	ASSERT_TRUE(platform::MoveToTrash(tmp / "tree/")); // a trailing separator names the folder
	ASSERT_TRUE(platform::MoveToTrash(tmp / "top-link"));
	EXPECT_FALSE(DirectoryExists(tmp / "tree"));
	EXPECT_EQ(ReadBack(trash.Trash() + "/files/tree/sub/deep.txt"), "deep");
	EXPECT_EQ(platform::TrashItemCount(), 2);
	EXPECT_TRUE(platform::EmptyTrash());
	EXPECT_EQ(ReadBack(outside), "keep"); // emptying never follows a link
}

TEST(Trash, WhatTrashCliTrashesWeCountAndClear)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	EXPECT_EQ(platform::TrashItemCount(), 0); // no trash folder yet
	String a = tmp.Write("a.txt");
	String b = tmp.Write("dir/b.txt");
	// "--" ends trash-put's options, and the folder dir goes in whole as a single item.
	ASSERT_EQ(RunProgram({"trash-put", "--", a, tmp / "dir"}).exitCode, 0);
	EXPECT_EQ(platform::TrashItemCount(), 2);
	// EmptyTrash removes directorysizes along with the contents of files and info.
	tmp.Write("data home/Trash/directorysizes", "0 0 dir\n");

	EXPECT_TRUE(platform::EmptyTrash());
	EXPECT_EQ(platform::TrashItemCount(), 0);
	EXPECT_EQ(RunProgram({"trash-list"}).output.find(tmp.Path()), String::npos);
	EXPECT_FALSE(FindFile(trash.Trash() + "/info/*"));
	EXPECT_FALSE(FileExists(trash.Trash() + "/directorysizes"));
}

TEST(Trash, FailuresLeaveNothingBehind)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	EXPECT_FALSE(platform::MoveToTrash(tmp / "missing"));
	EXPECT_FALSE(platform::MoveToTrash("/"));
	// The trash cannot go into itself: the rename fails after the info file was written.
	ASSERT_TRUE(platform::MoveToTrash(tmp.Write("first")));
	EXPECT_FALSE(platform::MoveToTrash(trash.DataHome()));
	// The info file written for the failed move was unlinked, so first.trashinfo is the only one
	// left.
	EXPECT_TRUE(DirectoryExists(trash.DataHome()));
	EXPECT_EQ(platform::TrashItemCount(), 1);
	FindFile info(trash.Trash() + "/info/*");
	ASSERT_TRUE(info);
	EXPECT_EQ(info.GetName(), "first.trashinfo");
	EXPECT_FALSE(info.Next());
}

TEST(Trash, UnreadableTrashCannotBeCounted)
{
	if(fw::testing::RunningAsRoot())
		GTEST_SKIP() << "root may read any folder";
	TempFolder tmp;
	TrashHome trash(tmp);
	ASSERT_TRUE(platform::MoveToTrash(tmp.Write("x")));
	// With mode 0 on files, opendir fails, so counting gives -1 and emptying reports failure.
	chmod((trash.Trash() + "/files").c_str(), 0);
	EXPECT_EQ(platform::TrashItemCount(), -1);
	EXPECT_FALSE(platform::EmptyTrash());
	chmod((trash.Trash() + "/files").c_str(), 0700);
}

// A file system of its own in the temporary folder, when this machine lets us mount one.
class OtherFileSystem : public ::testing::Test {
protected:
	void SetUp() override
	{
		mountPoint = tmp.Folder("other fs");
		if(mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0)
			GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
			             << "); the rules for other file systems are not checked";
		mounted = true;
		// The mount list names only this file system, so no trash of the machine is touched.
		String escaped;
		// For example, ".../other fs" is written as ".../other\040fs", the octal escape a mounts
		// file uses for a blank.
		for(char c : mountPoint)
			escaped += c == ' ' ? String("\\040") : String(1, c);
		trash = std::make_unique<TrashHome>(tmp, "tmpfs " + escaped + " tmpfs rw 0 0\n");
	}
	void TearDown() override
	{
		// TrashHome is reset first, restoring XDG_DATA_HOME and the system root, before the tmpfs
		// is unmounted.
		trash.reset();
		if(mounted)
			umount(mountPoint.c_str());
	}
	String Uid() const { return std::to_string(getuid()); }

	TempFolder tmp;
	String mountPoint;
	bool mounted = false;
	std::unique_ptr<TrashHome> trash;
};

TEST_F(OtherFileSystem, ItemGoesToTheTopFolderTrash)
{
	String item = tmp.Write("other fs/sub/file.txt", "x");
	ASSERT_TRUE(platform::MoveToTrash(item));
	String topTrash = mountPoint + "/.Trash-" + Uid();
	EXPECT_EQ(ReadBack(topTrash + "/files/file.txt"), "x");
	struct stat st;
	ASSERT_EQ(stat(topTrash.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	EXPECT_FALSE(DirectoryExists(trash->Trash() + "/files")); // nothing was copied home
	EXPECT_EQ(platform::TrashItemCount(), 1);
	String listed = RunProgram({"trash-list"}).output;
	EXPECT_NE(listed.find(item), String::npos) << listed;
	EXPECT_TRUE(platform::EmptyTrash());
	EXPECT_EQ(platform::TrashItemCount(), 0);
}

TEST_F(OtherFileSystem, StickySharedTrashIsPreferredAndANonStickyOneIgnored)
{
	String shared = tmp.Folder("other fs/.Trash");
	// Without the sticky bit, TopTrashes does not offer .Trash/uid, so .Trash-uid is used.
	chmod(shared.c_str(), 0777);
	ASSERT_TRUE(platform::MoveToTrash(tmp.Write("other fs/a")));
	EXPECT_TRUE(FileExists(mountPoint + "/.Trash-" + Uid() + "/files/a"));
	EXPECT_FALSE(DirectoryExists(shared + "/" + Uid())); // not sticky: not used

	// With the sticky bit, .Trash/uid comes first, and PrepareTopTrash creates it.
	chmod(shared.c_str(), 01777);
	ASSERT_TRUE(platform::MoveToTrash(tmp.Write("other fs/b")));
	EXPECT_TRUE(FileExists(shared + "/" + Uid() + "/files/b"));
	// Both trashes of the mount are found through the written mount list, with one item in each.
	EXPECT_EQ(platform::TrashItemCount(), 2);
}
