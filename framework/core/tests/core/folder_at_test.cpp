#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FolderAt.h>
#include <framework/core/SysCalls.h>
#include <framework/core/testing/SysFaults.h>

#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>

using namespace fw;
using namespace fw::testing;

namespace {

// Makes the kernel's openat2 look missing, so that the walk by components is used.
class WithoutOpenat2 {
public:
	WithoutOpenat2() : saved(Sys().openat2)
	{
		Sys().openat2 = [](int, const char*, open_how*, size_t) -> long {
			errno = ENOSYS;
			return -1;
		};
	}
	~WithoutOpenat2() { Sys().openat2 = saved; }

private:
	decltype(SysCallTable::openat2) saved;
};

struct Tree : TempFolder {
	Tree()
	{
		Write("in/sub/file", "inside");
		Write("outside/file", "outside");
		symlink((*this / "outside").c_str(), (*this / "in/link").c_str());
		symlink("sub", (*this / "in/relative-link").c_str());
		symlink("nowhere", (*this / "in/dangling").c_str());
		root.Reset(OpenFolder(*this / "in"));
	}
	Fd root;
};

} // namespace

TEST(FolderAt, OpensBeneathWithoutFollowingAnyLink)
{
	for(bool walk : {false, true}) {
		SCOPED_TRACE(walk ? "walk by components" : "openat2");
		std::unique_ptr<WithoutOpenat2> without(walk ? new WithoutOpenat2 : nullptr);
		Tree tree;
		ASSERT_TRUE(tree.root);
		struct Row {
			const char* path;
			int error;
		};
		const Row rows[] = {
			{"sub", 0},
			{"./sub/", 0},
			{"sub//.", 0},
			{"", 0},
			{"link", ELOOP},
			{"relative-link", ELOOP},
			{"link/x", ELOOP},
			{"sub/../sub", EXDEV},
			{"..", EXDEV},
			{"/tmp", EXDEV},
			{"missing", ENOENT},
			{"sub/file", ENOTDIR},
		};
		for(const Row& r : rows) {
			SCOPED_TRACE(r.path);
			errno = 0;
			Fd fd(OpenFolderBeneath(tree.root.Get(), r.path));
			EXPECT_EQ(bool(fd), r.error == 0);
			if(r.error == ELOOP) { // a link that stands in the way, whichever way it is told
				EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
			}
			else if(r.error) {
				EXPECT_EQ(errno, r.error);
			}
		}
	}
}

TEST(FolderAt, CreatesFilesAndFoldersOnlyBeneath)
{
	for(bool walk : {false, true}) {
		SCOPED_TRACE(walk ? "walk by components" : "openat2");
		std::unique_ptr<WithoutOpenat2> without(walk ? new WithoutOpenat2 : nullptr);
		Tree tree;
		int root = tree.root.Get();
		Fd made(OpenFileBeneath(root, "sub/new", O_WRONLY | O_CREAT | O_EXCL));
		ASSERT_TRUE(made);
		EXPECT_TRUE(WriteFull(made.Get(), "x"));
		EXPECT_EQ(ReadBack(tree / "in/sub/new"), "x");
		EXPECT_FALSE(Fd(OpenFileBeneath(root, "link/new", O_WRONLY | O_CREAT)));
		EXPECT_FALSE(Fd(OpenFileBeneath(root, "dangling", O_WRONLY | O_CREAT)));
		EXPECT_FALSE(Fd(OpenFileBeneath(root, "link", O_RDONLY)));
		EXPECT_FALSE(FileExists(tree / "outside/new"));
		EXPECT_FALSE(FileExists(tree / "in/nowhere"));

		EXPECT_TRUE(MakeFolderBeneath(root, "sub/made"));
		EXPECT_TRUE(DirectoryExists(tree / "in/sub/made"));
		EXPECT_FALSE(MakeFolderBeneath(root, "link/made"));
		EXPECT_FALSE(MakeFolderBeneath(root, "../escaped"));
		EXPECT_FALSE(DirectoryExists(tree / "outside/made"));

		struct stat st;
		ASSERT_TRUE(StatBeneath(root, "link", st));
		EXPECT_TRUE(S_ISLNK(st.st_mode));
		EXPECT_FALSE(StatBeneath(root, "link/file", st));
		EXPECT_TRUE(UnlinkBeneath(root, "link"));
		EXPECT_EQ(ReadBack(tree / "outside/file"), "outside");
		EXPECT_TRUE(UnlinkBeneath(root, "sub/made", true));
		EXPECT_FALSE(UnlinkBeneath(root, "sub", true)); // not empty
	}
}

TEST(FolderAt, ListsEachEntryWithItsKind)
{
	Tree tree;
	std::vector<FolderEntry> entries;
	ASSERT_TRUE(ListFolder(tree.root.Get(), entries));
	std::map<String, EntryKind> kinds;
	for(const FolderEntry& e : entries)
		kinds[e.name] = e.kind;
	EXPECT_EQ(kinds, (std::map<String, EntryKind>{{"sub", EntryKind::Folder}, {"link", EntryKind::Link}, {"relative-link", EntryKind::Link}, {"dangling", EntryKind::Link}}));
	// Listed twice through the same descriptor: each listing starts at the beginning.
	entries.clear();
	ASSERT_TRUE(ListFolder(tree.root.Get(), entries));
	EXPECT_EQ(entries.size(), 4u);

	SysFault readError(SysCall::Readdir, 1, Fault::Eio);
	entries.clear();
	EXPECT_FALSE(ListFolder(tree.root.Get(), entries));
}

TEST(FolderAt, RenameNeverReplaces)
{
	for(bool fallback : {false, true}) {
		SCOPED_TRACE(fallback ? "without RENAME_NOREPLACE" : "renameat2");
		auto saved = Sys().renameat2;
		if(fallback)
			Sys().renameat2 = [](int, const char*, int, const char*, unsigned) {
				errno = EINVAL;
				return -1;
			};
		TempFolder tmp;
		tmp.Write("a", "A");
		tmp.Write("b", "B");
		tmp.Write("dir/x");
		tmp.Folder("other");
		errno = 0;
		EXPECT_FALSE(RenameNoReplace(AT_FDCWD, tmp / "a", AT_FDCWD, tmp / "b"));
		EXPECT_EQ(errno, EEXIST);
		EXPECT_FALSE(RenameNoReplace(AT_FDCWD, tmp / "dir", AT_FDCWD, tmp / "other"));
		EXPECT_EQ(ReadBack(tmp / "a"), "A");
		EXPECT_EQ(ReadBack(tmp / "b"), "B");
		EXPECT_TRUE(RenameNoReplace(AT_FDCWD, tmp / "a", AT_FDCWD, tmp / "c"));
		EXPECT_FALSE(FileExists(tmp / "a"));
		EXPECT_EQ(ReadBack(tmp / "c"), "A");
		EXPECT_TRUE(RenameNoReplace(AT_FDCWD, tmp / "dir", AT_FDCWD, tmp / "moved"));
		EXPECT_TRUE(FileExists(tmp / "moved/x"));
		Sys().renameat2 = saved;
	}
}

// A second thread keeps swapping a folder of the tree for a link to a folder outside
// it while the tree is deleted: nothing outside may go, in any round.
TEST(FolderAt, DeepDeletionNeverFollowsALinkSwappedIn)
{
	TempFolder tmp;
	const int files = 50;
	for(int i = 0; i < files; i++)
		tmp.Write("outside/f" + std::to_string(i), "keep");
	for(int round = 0; round < 30; round++) {
		SCOPED_TRACE(round);
		for(int i = 0; i < files; i++)
			tmp.Write("tree/swap/f" + std::to_string(i), "x");
		tmp.Write("tree/z/file", "x");
		std::atomic<bool> stop{false};
		std::thread swapper([&] {
			String swap = tmp / "tree/swap", aside = tmp / "tree-aside";
			String outside = tmp / "outside";
			while(!stop) {
				if(rename(swap.c_str(), aside.c_str()) == 0) {
					symlink(outside.c_str(), swap.c_str());
					unlink(swap.c_str());
					rename(aside.c_str(), swap.c_str());
				}
			}
		});
		DeleteFolderDeep(tmp / "tree");
		stop = true;
		swapper.join();
		DeleteFolderDeep(tmp / "tree");
		DeleteFolderDeep(tmp / "tree-aside");
		int kept = 0;
		for(int i = 0; i < files; i++)
			kept += ReadBack(tmp / ("outside/f" + std::to_string(i))) == "keep";
		ASSERT_EQ(kept, files);
	}
}
