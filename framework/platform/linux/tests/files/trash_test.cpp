/*
 * Exercises MoveToTrash, TrashItemCount and EmptyTrash against a trash home set up in a temporary
 * folder, and checks their work with the trash-cli programs trash-list, trash-restore and
 * trash-put run as separate processes. The tests cover the info file's format, name clashes and
 * long names, folders and links, and trashes on another mounted file system. They also cover
 * permission failures and failures of single system calls injected through ForEachFailingCall. Two
 * tests race a second thread that swaps folders for links, and one hooks renameat2 to empty the
 * trash in the middle of a move.
 */
#include <framework/platform/Trash.h>

#include <testing/Process.h>
#include <testing/TrashHome.h>

#include <framework/core/FindFile.h>
#include <framework/core/testing/OtherUser.h>
#include <framework/core/testing/SysFaults.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <regex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

using namespace fw;
using fw::testing::ReadBack;
using fw::testing::RunProgram;
using fw::testing::TempFolder;
using fw::testing::TrashHome;

namespace {

// Names that a shell or a command line could misread.
const char* const awkwardNames[] = {
	"plain.txt",
	"with blank.txt",
	"quote \"double\" 'single'",
	"K\xC3\xB6ln \xE2\x82\xAC.txt",
	"-leading dash",
	"percent%20sign",
	"hash#and?question",
};

} // namespace

TEST(Trash, WhatWeTrashTrashCliListsAndRestores)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	String work = tmp.Folder("work");
	for(const char* name : awkwardNames) {
		SCOPED_TRACE(name);
		// Each file holds its own name as content, so ReadBack after restoring shows that the
		// right file came back.
		String item = tmp.Write(String("work/") + name, name);
		ASSERT_TRUE(platform::MoveToTrash(item));
		EXPECT_FALSE(FileExists(item));
		String listed = RunProgram({"trash-list"}).output;
		// trash-list prints the original path after a blank and ends the line there, so matching
		// both ends keeps a longer path that contains the item from counting.
		EXPECT_NE(listed.find(" " + item + "\n"), String::npos) << listed;

		// trash-restore, run in work, reads the chosen index from its input. "0\n" picks the first
		// item, which is the only one, since each pass restores its item before the next is
		// trashed.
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
	// The info file is the item's own name with .trashinfo added, in the info folder beside files.
	String info = ReadBack(trash.Trash() + "/info/\xC3\xA9.txt.trashinfo");
	std::smatch m;
	// The whole file must match: the header line, a Path line and a DeletionDate line in the form
	// YYYY-MM-DDThh:mm:ss, each ending in a line feed, with nothing else.
	ASSERT_TRUE(std::regex_match(info, m, std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
		<< info;
	// Path is absolute and percent-encoded byte by byte: the blank becomes %20 and each byte of
	// the non-ASCII name becomes a %XX triple, while the separators stay as they are.
	String encoded = tmp.Path() + "/a%20b/%C3%A9.txt";
	EXPECT_EQ(m[1].str(), encoded);
	EXPECT_EQ(ReadBack(trash.Trash() + "/files/\xC3\xA9.txt"), "x");
}

TEST(Trash, SameNameTwiceKeepsBothItems)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	// Three items share the name same.txt. All three must stay in the trash under distinct stored
	// names, and trash-list must still show each original path.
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
	// One link sits inside the folder and one stands alone. Both point at outside/keep, which must
	// survive emptying.
	symlink(outside.c_str(), (tmp / "tree/link").c_str());
	symlink(outside.c_str(), (tmp / "top-link").c_str());
	ASSERT_TRUE(platform::MoveToTrash(tmp / "tree/")); // a trailing separator names the folder
	ASSERT_TRUE(platform::MoveToTrash(tmp / "top-link"));
	EXPECT_FALSE(DirectoryExists(tmp / "tree"));
	EXPECT_EQ(ReadBack(trash.Trash() + "/files/tree/sub/deep.txt"), "deep");
	// Two items: the folder as a whole, and the link itself rather than its target.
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
	// The -- ends the options, and the folder dir goes in as one item, so two items are counted.
	ASSERT_EQ(RunProgram({"trash-put", "--", a, tmp / "dir"}).exitCode, 0);
	EXPECT_EQ(platform::TrashItemCount(), 2);
	// A directorysizes file inside the trash folder, which emptying must remove along with the
	// items.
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
	// A missing item and the root folder are refused outright.
	EXPECT_FALSE(platform::MoveToTrash(tmp / "missing"));
	EXPECT_FALSE(platform::MoveToTrash("/"));
	// The trash cannot go into itself: the rename fails after the info file was written.
	ASSERT_TRUE(platform::MoveToTrash(tmp.Write("first")));
	// Trashing the data home would move the trash into itself. The call must fail, leave the
	// folder in place and remove the info file it already wrote.
	EXPECT_FALSE(platform::MoveToTrash(trash.DataHome()));
	EXPECT_TRUE(DirectoryExists(trash.DataHome()));
	EXPECT_EQ(platform::TrashItemCount(), 1);
	FindFile info(trash.Trash() + "/info/*");
	ASSERT_TRUE(info);
	EXPECT_EQ(info.GetName(), "first.trashinfo");
	// Next returning false shows that first.trashinfo is the only info file left.
	EXPECT_FALSE(info.Next());
}

TEST(Trash, UnreadableTrashCannotBeCounted)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	auto body = [&] {
		if(!platform::MoveToTrash(tmp.Write("x")))
			return false;
		// With files unreadable the items cannot be counted, so the count must be -1 and emptying
		// must report failure rather than success.
		chmod((trash.Trash() + "/files").c_str(), 0);
		bool refused = platform::TrashItemCount() == -1 && !platform::EmptyTrash();
		// Permissions are put back before returning, so the temporary folder can be deleted
		// afterwards.
		chmod((trash.Trash() + "/files").c_str(), 0700);
		return refused;
	};
	if(fw::testing::CanRunAsOtherUser()) { // root may read any folder: be somebody else
		// The other user must be able to reach the temporary folder and the data home to trash
		// anything there.
		chmod(tmp.Path().c_str(), 0777);
		chmod(trash.DataHome().c_str(), 0777);
		EXPECT_TRUE(fw::testing::RunAsOtherUser(body));
	}
	else
		EXPECT_TRUE(body());
}

// A file system of its own in the temporary folder, when this machine lets us mount one.
class OtherFileSystem : public ::testing::Test {
protected:
	void SetUp() override
	{
		mountPoint = tmp.Folder("other fs");
		// Mounting needs privilege; where it fails, every test of this fixture is skipped.
		if(mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0)
			GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
						 << "); the rules for other file systems are not checked";
		mounted = true;
		// The mount list names only this file system, so no trash of the machine is touched.
		String escaped;
		// Blanks are escaped as the mount list writes them, since the mount point's name "other
		// fs" has one.
		for(char c : mountPoint)
			escaped += c == ' ' ? String("\\040") : String(1, c);
		trash = std::make_unique<TrashHome>(tmp, "tmpfs " + escaped + " tmpfs rw 0 0\n");
	}
	void TearDown() override
	{
		// The TrashHome is released before the unmount, and the unmount runs only when SetUp
		// mounted.
		trash.reset();
		if(mounted)
			umount(mountPoint.c_str());
	}
	String Uid() const { return std::to_string(getuid()); }

	// Declared first, so it is destroyed last, after TearDown has unmounted the file system inside
	// it.
	TempFolder tmp;
	String mountPoint;
	bool mounted = false;
	std::unique_ptr<TrashHome> trash;
};

TEST_F(OtherFileSystem, ItemGoesToTheTopFolderTrash)
{
	String item = tmp.Write("other fs/sub/file.txt", "x");
	ASSERT_TRUE(platform::MoveToTrash(item));
	// On another file system the item goes to .Trash-<uid> at that file system's top folder,
	// created with mode 0700, instead of being copied to the home trash.
	String topTrash = mountPoint + "/.Trash-" + Uid();
	EXPECT_EQ(ReadBack(topTrash + "/files/file.txt"), "x");
	struct stat st;
	ASSERT_EQ(stat(topTrash.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	EXPECT_FALSE(DirectoryExists(trash->Trash() + "/files")); // nothing was copied home
	// Counting and emptying cover this top-folder trash as well as the home one.
	EXPECT_EQ(platform::TrashItemCount(), 1);
	String listed = RunProgram({"trash-list"}).output;
	EXPECT_NE(listed.find(item), String::npos) << listed;
	EXPECT_TRUE(platform::EmptyTrash());
	EXPECT_EQ(platform::TrashItemCount(), 0);
}

TEST_F(OtherFileSystem, StickySharedTrashIsPreferredAndANonStickyOneIgnored)
{
	// A shared .Trash at the top folder is used, through a per-user subfolder, only when it has
	// the sticky bit. At 0777 the item goes to .Trash-<uid>; at 01777 it goes to .Trash/<uid>.
	String shared = tmp.Folder("other fs/.Trash");
	chmod(shared.c_str(), 0777);
	ASSERT_TRUE(platform::MoveToTrash(tmp.Write("other fs/a")));
	EXPECT_TRUE(FileExists(mountPoint + "/.Trash-" + Uid() + "/files/a"));
	EXPECT_FALSE(DirectoryExists(shared + "/" + Uid())); // not sticky: not used

	chmod(shared.c_str(), 01777);
	ASSERT_TRUE(platform::MoveToTrash(tmp.Write("other fs/b")));
	EXPECT_TRUE(FileExists(shared + "/" + Uid() + "/files/b"));
	// One item in each of the two trashes, and both are counted.
	EXPECT_EQ(platform::TrashItemCount(), 2);
}

TEST(Trash, ThePathIsResolvedThroughLinksAsTheSystemDoes)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	String real = tmp.Write("real/f", "real");
	tmp.Folder("real/dir");
	String here = tmp.Write("f", "here");
	// Two files named f, one in real and one beside the link; the checks below show which one the
	// path names.
	symlink((tmp / "real/dir").c_str(), (tmp / "L").c_str());
	ASSERT_TRUE(platform::MoveToTrash(tmp / "L/../f")); // L/.. is "real", not "."
	EXPECT_FALSE(FileExists(real));
	EXPECT_EQ(ReadBack(here), "here");
	String listed = RunProgram({"trash-list"}).output;
	// The info file names the resolved path real/f, so a restore run in real puts the file back
	// there.
	EXPECT_NE(listed.find(" " + real + "\n"), String::npos) << listed;
	RunProgram({"trash-restore"}, tmp / "real", "0\n");
	EXPECT_EQ(ReadBack(real), "real"); // back where the system meant
	// A link given as the item itself is trashed as a link.
	ASSERT_TRUE(platform::MoveToTrash(tmp / "L"));
	struct stat st;
	// lstat, not stat, so the entry in files is seen as the link itself, while its target folder
	// stays where it was.
	ASSERT_EQ(lstat((trash.Trash() + "/files/L").c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	EXPECT_TRUE(DirectoryExists(tmp / "real/dir"));
	// A path ending in .. is refused, and the folder it names stays.
	EXPECT_FALSE(platform::MoveToTrash(tmp / "real/.."));
	EXPECT_TRUE(DirectoryExists(tmp / "real"));
}

TEST(Trash, LongNamesGetAShortUniqueNameAndAreRestoredUnderTheirOwn)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	String work = tmp.Folder("work");
	std::vector<String> names;
	// Lengths 246 to 255 bytes. Adding .trashinfo (10 bytes) makes the info names 256 to 265
	// bytes, over the 255 the test allows, so each one needs a shorter stored name.
	for(size_t length = 246; length <= 255; length++)
		names.push_back(String(length - 4, 'n') + ".txt");
	names.push_back(String(240, 'n') + ".other"); // the same beginning, another name
	String euros;                                 // three bytes a character: a cut must not split one
	// The loop stops at 85 sequences, exactly 255 bytes.
	while(euros.size() + 3 <= 255)
		euros += "\xE2\x82\xAC";
	names.push_back(euros);
	for(const String& name : names)
		ASSERT_TRUE(platform::MoveToTrash(tmp.Write("work/" + name, name))) << name.size();
	EXPECT_EQ(platform::TrashItemCount(), fw::int64(names.size()));
	// Every info file name, shortened or not, stays within 255 bytes.
	for(FindFile ff(trash.Trash() + "/info/*"); ff; ff.Next())
		EXPECT_LE(ff.GetName().size(), 255u);
	String listed = RunProgram({"trash-list"}).output;
	// trash-list shows the full original name taken from Path, not the shortened stored one.
	for(const String& name : names)
		EXPECT_NE(listed.find(" " + work + "/" + name + "\n"), String::npos) << name.size();
	for(size_t i = 0; i < names.size(); i++)
		RunProgram({"trash-restore"}, work, "0\n");
	for(const String& name : names)
		EXPECT_EQ(ReadBack(work + "/" + name), name) << name.size();
	EXPECT_EQ(platform::TrashItemCount(), 0);
}

TEST(Trash, EmptyingKeepsTheInfoFileOfAnItemThatStays)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	auto body = [&] {
		String stuck = tmp.Write("work/stuck/locked/file", "x");
		String gone = tmp.Write("work/gone.txt", "y");
		if(!platform::MoveToTrash(tmp / "work/stuck") || !platform::MoveToTrash(gone))
			return false;
		String locked = trash.Trash() + "/files/stuck/locked";
		chmod(locked.c_str(), 0555); // its file cannot be deleted
		// Emptying must report failure, drop the info file of the item that went and keep the one
		// of the item that stayed, so trash-list still offers it.
		bool emptied = platform::EmptyTrash();
		bool kept = FileExists(trash.Trash() + "/info/stuck.trashinfo") &&
		            !FileExists(trash.Trash() + "/info/gone.txt.trashinfo") &&
		            FileExists(locked + "/file");
		String listed = RunProgram({"trash-list"}).output;
		bool restorable = listed.find(tmp / "work/stuck") != String::npos && listed.find("gone.txt") == String::npos;
		chmod(locked.c_str(), 0755);
		// Once the folder is writable again, a second emptying must clear everything.
		return !emptied && kept && restorable && platform::EmptyTrash() && platform::TrashItemCount() == 0;
	};
	if(fw::testing::CanRunAsOtherUser()) { // root may delete anything: be somebody else
		chmod(tmp.Path().c_str(), 0777);
		chmod(trash.DataHome().c_str(), 0777);
		EXPECT_TRUE(fw::testing::RunAsOtherUser(body));
	}
	else
		EXPECT_TRUE(body());
}

TEST(Trash, EveryFailingCallLeavesTheItemInPlaceOrWhollyInTheTrash)
{
	using namespace fw::testing;
	TempFolder tmp;
	TrashHome trash(tmp);
	String item = tmp / "work/doc.txt";
	// Prepares each attempt: clears the trash and writes the item anew.
	auto reset = [&] {
		DeleteFolderDeep(trash.Trash());
		tmp.Write("work/doc.txt", "content");
	};
	// reset prepares each run, the second lambda is the call under test, and the third checks its
	// result against the failure described in what.
	ForEachFailingCall(
		reset, [&] { return platform::MoveToTrash(item); }, [&](bool ok, const String& what) {
		SCOPED_TRACE(what);
		std::vector<String> inTrash;
		for(const String& p : TreeListing(trash.Trash()))
			if(p.back() != '/')
				inTrash.push_back(p);
		// Success must leave exactly the moved file and its info file, nothing else.
		if(ok) {
			EXPECT_FALSE(FileExists(item));
			EXPECT_EQ(ReadBack(trash.Trash() + "/files/doc.txt"), "content");
			EXPECT_EQ(inTrash, (std::vector<String>{"files/doc.txt", "info/doc.txt.trashinfo"}));
		}
		else {
			EXPECT_EQ(ReadBack(item), "content");
			EXPECT_EQ(inTrash, std::vector<String>{}); // no info file left behind
		} });
}

// A second thread keeps swapping a folder inside a trashed item for a link to a folder
// outside the trash while the trash is emptied: nothing outside may go.
TEST(Trash, EmptyingNeverFollowsALinkSwappedIn)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	const int files = 20;
	for(int i = 0; i < files; i++)
		tmp.Write("outside/f" + std::to_string(i), "keep");
	// Twenty rounds, each refilling item/swap and trashing item afresh.
	for(int round = 0; round < 20; round++) {
		SCOPED_TRACE(round);
		for(int i = 0; i < files; i++)
			tmp.Write("item/swap/f" + std::to_string(i), "x");
		ASSERT_TRUE(platform::MoveToTrash(tmp / "item"));
		std::atomic<bool> stop{false};
		std::thread swapper([&] {
			String swap = trash.Trash() + "/files/item/swap", aside = trash.Trash() + "/aside";
			String outside = tmp / "outside";
			while(!stop)
				if(rename(swap.c_str(), aside.c_str()) == 0) {
					symlink(outside.c_str(), swap.c_str());
					unlink(swap.c_str());
					rename(aside.c_str(), swap.c_str());
				}
		});
		platform::EmptyTrash();
		stop = true;
		swapper.join();
		// After the thread stops, a second emptying removes whatever the first one left.
		platform::EmptyTrash();
		// Removes anything the thread left under aside, which lies outside files.
		DeleteFolderDeep(trash.Trash() + "/aside");
		int kept = 0;
		for(int i = 0; i < files; i++)
			kept += ReadBack(tmp / ("outside/f" + std::to_string(i))) == "keep";
		// Every file outside must still hold keep.
		ASSERT_EQ(kept, files);
	}
}

// The item's folder is swapped for a link to another folder while it is trashed: the
// file that went is the one in the folder that the info file names.
TEST(Trash, TheInfoFileNamesTheFileThatWentWhileFoldersAreSwapped)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	for(int round = 0; round < 50; round++) {
		SCOPED_TRACE(round);
		tmp.Write("outside/f", "outside");
		tmp.Write("tree/f", "inside");
		std::atomic<bool> stop{false};
		std::thread swapper([&] {
			String tree = tmp / "tree", aside = tmp / "aside", outside = tmp / "outside";
			while(!stop)
				if(rename(tree.c_str(), aside.c_str()) == 0) {
					symlink(outside.c_str(), tree.c_str());
					unlink(tree.c_str());
					rename(aside.c_str(), tree.c_str());
				}
		});
		bool ok = platform::MoveToTrash(tmp / "tree/f");
		stop = true;
		swapper.join();
		if(ok) {
			String info = ReadBack(trash.Trash() + "/info/f.trashinfo");
			String content = ReadBack(trash.Trash() + "/files/f");
			// Path must name whichever folder the file was taken from, and the file's content must
			// match that folder.
			bool fromOutside = info.find("Path=" + tmp / "outside/f\n") != String::npos;
			// The tree's folder may have stood aside at that moment: then it is named there.
			bool fromTree = info.find("Path=" + tmp / "tree/f\n") != String::npos ||
			                info.find("Path=" + tmp / "aside/f\n") != String::npos;
			ASSERT_TRUE(fromOutside || fromTree) << info;
			EXPECT_EQ(content, fromOutside ? "outside" : "inside");
		}
		// After the thread stops, tree is a real folder again, whatever happened during the race.
		ASSERT_TRUE(DirectoryExists(tmp / "tree"));
		DeleteFolderDeep(trash.Trash());
	}
}

TEST(Trash, EveryFailingCallWhileEmptyingLeavesEachItemRestorable)
{
	using namespace fw::testing;
	TempFolder tmp;
	TrashHome trash(tmp);
	auto reset = [&] {
		// Empties the trash and trashes three items again: a file, a folder with a nested file,
		// and another file.
		platform::EmptyTrash();
		for(const char* name : {"a.txt", "dir/inner/b.txt", "c"})
			tmp.Write(String("work/") + name, name);
		platform::MoveToTrash(tmp / "work/a.txt");
		platform::MoveToTrash(tmp / "work/dir");
		platform::MoveToTrash(tmp / "work/c");
	};
	// Only I/O errors are injected, per the last argument. After each one, every item left in
	// files must still have its info file, and success must leave both folders empty.
	ForEachFailingCall(
		reset, [&] { return platform::EmptyTrash(); }, [&](bool ok, const String& what) {
		SCOPED_TRACE(what);
		std::vector<String> items, infos;
		for(FindFile ff(trash.Trash() + "/files/*"); ff; ff.Next())
			items.push_back(ff.GetName() + ".trashinfo");
		for(FindFile ff(trash.Trash() + "/info/*"); ff; ff.Next())
			infos.push_back(ff.GetName());
		for(const String& item : items) // whatever stayed can still be restored
			EXPECT_NE(std::find(infos.begin(), infos.end(), item), infos.end()) << item;
		if(ok) {
			EXPECT_TRUE(items.empty());
			EXPECT_TRUE(infos.empty());
		} }, {Fault::Eio});
}

namespace {

// Another process empties the trash between our writing of the info file and the move
// of the item: the info file looks like one whose item is gone, so it goes.
struct EmptyingBeforeTheMove {
	// Stands in for renameat2. When the target name is doc.txt, the item's move into files, it
	// first empties the trash, which then finds an info file with no item yet.
	static int RenameAt2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
	{
		if(String(to) == "doc.txt") // the item's move, not the info file's
			platform::EmptyTrash();
		// Then performs the real rename, so the move itself still happens.
		return RealSysCalls().renameat2(fromDir, from, toDir, to, flags);
	}
};

} // namespace

TEST(Trash, AnItemStaysRestorableWhenTheTrashIsEmptiedWhileItIsTrashed)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	String work = tmp.Folder("work");
	String item = tmp.Write("work/doc.txt", "content");
	// The hook is installed for this one call only, and removed before any ASSERT could return
	// early with it still in place.
	Sys().renameat2 = EmptyingBeforeTheMove::RenameAt2;
	bool trashed = platform::MoveToTrash(item);
	Sys().renameat2 = RealSysCalls().renameat2;
	// The call must still succeed and leave an info file behind, since trash-list shows the item
	// and trash-restore brings it back.
	ASSERT_TRUE(trashed);
	String listed = RunProgram({"trash-list"}).output;
	EXPECT_NE(listed.find(" " + item + "\n"), String::npos) << listed;
	RunProgram({"trash-restore"}, work, "0\n");
	EXPECT_EQ(ReadBack(item), "content");
	EXPECT_EQ(platform::TrashItemCount(), 0);
}
