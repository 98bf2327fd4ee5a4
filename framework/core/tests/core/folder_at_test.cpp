/*
 * Tests the descriptor-relative "Beneath" calls, which must resolve every path under a root folder
 * descriptor without following any link and without climbing out. Most tests run twice: once with
 * the kernel's openat2, and once with a walk by components, forced by WithoutOpenat2 replacing the
 * openat2 entry in Sys(). The calls covered are opening, creating, making links, reading regular
 * files without blocking, listing, renaming without replacing, and deep deletion. Deep deletion is
 * also tested against a racing link swap and against a descriptor limit lower than the depth of
 * the tree. SysFault injects failing system calls.
 */
#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FolderAt.h>
#include <framework/core/SysCalls.h>
#include <framework/core/testing/SysFaults.h>

#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace fw;
using namespace fw::testing;

namespace {

// Makes the kernel's openat2 look missing, so that the walk by components is used.
class WithoutOpenat2 {
public:
	// Saves the current openat2 entry and installs a stub that fails with ENOSYS. The destructor
	// puts the saved entry back, so the fallback lasts exactly as long as the object.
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

// Lays out in/sub/file, outside/file, an absolute link in/link to outside, in/relative-link to
// sub, and in/dangling to a name that does not exist. root is a descriptor for "in", opened after
// the links exist.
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
		// When walk is false, the pointer holds null and the real openat2 stays in place.
		std::unique_ptr<WithoutOpenat2> without(walk ? new WithoutOpenat2 : nullptr);
		Tree tree;
		ASSERT_TRUE(tree.root);
		struct Row {
			const char* path;
			int error;
		};
		// "" opens the root itself. "relative-link" is refused even though it points inside,
		// because no link is followed at all. "sub/../sub" is refused with EXDEV even though it
		// ends up beneath the root, because ".." is refused outright.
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
			// Cleared so that an errno left by an earlier row cannot satisfy the check.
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
		// O_EXCL makes this a creation of a new file, not an open of an existing one.
		Fd made(OpenFileBeneath(root, "sub/new", O_WRONLY | O_CREAT | O_EXCL));
		ASSERT_TRUE(made);
		EXPECT_TRUE(WriteFull(made.Get(), "x"));
		EXPECT_EQ(ReadBack(tree / "in/sub/new"), "x");
		EXPECT_FALSE(Fd(OpenFileBeneath(root, "link/new", O_WRONLY | O_CREAT)));
		// Following the dangling link with O_CREAT would create in/nowhere; the check below shows
		// that it was not created.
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
		// StatBeneath describes the link itself, like lstat, and refuses to pass through it.
		ASSERT_TRUE(StatBeneath(root, "link", st));
		EXPECT_TRUE(S_ISLNK(st.st_mode));
		EXPECT_FALSE(StatBeneath(root, "link/file", st));
		// Unlinking removes the link, not its target; the next line checks that the outside file
		// still holds its content.
		EXPECT_TRUE(UnlinkBeneath(root, "link"));
		EXPECT_EQ(ReadBack(tree / "outside/file"), "outside");
		// The true argument removes a folder. It succeeds only on an empty one, so "sub" stays.
		EXPECT_TRUE(UnlinkBeneath(root, "sub/made", true));
		EXPECT_FALSE(UnlinkBeneath(root, "sub", true)); // not empty
	}
}

TEST(FolderAt, MakesLinksOnlyBeneath)
{
	Tree tree;
	int root = tree.root.Get();
	// The link's text is stored as given, even when it points outside; only the place of the link
	// must lie beneath the root.
	EXPECT_TRUE(MakeLinkBeneath(root, "sub/to-outside", "../../outside/file"));
	char target[64] = {};
	// 18 is the length of "../../outside/file". The buffer is zeroed and one byte is kept free, so
	// the text ends in NUL for EXPECT_STREQ.
	EXPECT_EQ(readlink((tree / "in/sub/to-outside").c_str(), target, sizeof target - 1), 18);
	EXPECT_STREQ(target, "../../outside/file");
	// An existing name is never replaced.
	EXPECT_FALSE(MakeLinkBeneath(root, "sub/to-outside", "other"));
	EXPECT_EQ(errno, EEXIST);
	EXPECT_FALSE(MakeLinkBeneath(root, "link/made", "x")); // a link on the way
	EXPECT_FALSE(MakeLinkBeneath(root, "../made", "x"));
	EXPECT_FALSE(FileExists(tree / "outside/made"));
	EXPECT_FALSE(FileExists(tree / "made"));
}

// Opening for reading never waits: a named pipe found where a file was is refused at
// once. Should the open wait after all, a writer ends the wait and the test fails.
TEST(FolderAt, OpensOnlyRegularFilesForReadingWithoutWaiting)
{
	Tree tree;
	int root = tree.root.Get();
	ASSERT_EQ(mkfifo((tree / "in/sub/pipe").c_str(), 0600), 0);
	// The open runs on another thread so that a blocking open cannot hang the test. errno is read
	// on that same thread, since errno is per thread.
	std::future<std::pair<int, int>> opened = std::async(std::launch::async, [&] {
		int fd = OpenFileForReadingBeneath(root, "sub/pipe");
		return std::make_pair(fd, errno);
	});
	// Opening the pipe for writing releases an open that is still waiting, so get() below returns.
	if(opened.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
		Fd writer(open((tree / "in/sub/pipe").c_str(), O_WRONLY));
		ADD_FAILURE() << "the open waited on a named pipe";
	}
	auto [fd, error] = opened.get();
	Fd pipe(fd);
	EXPECT_FALSE(pipe);
	EXPECT_EQ(error, EINVAL);

	Fd file(OpenFileForReadingBeneath(root, "sub/file"));
	ASSERT_TRUE(file);
	EXPECT_EQ(fcntl(file.Get(), F_GETFL) & O_NONBLOCK, 0); // reads block as usual
	char buffer[16];
	// 6 is the length of "inside". A count below the 16-byte buffer shows that the end of the file
	// was reached.
	EXPECT_EQ(ReadFull(file.Get(), buffer, sizeof buffer), 6);
	Fd unchanged(OpenRegularFileBeneath(root, "sub/file")); // non-blocking, read whole all the same
	ASSERT_TRUE(unchanged);
	EXPECT_EQ(ReadFull(unchanged.Get(), buffer, sizeof buffer), 6);
	EXPECT_FALSE(Fd(OpenFileForReadingBeneath(root, "sub")));
	EXPECT_EQ(errno, EISDIR);
	EXPECT_FALSE(Fd(OpenFileForReadingBeneath(root, "relative-link/file"))); // a link on the way
	EXPECT_FALSE(Fd(OpenFileForReadingBeneath(root, "link")));
}

TEST(FolderAt, ListsEachEntryWithItsKind)
{
	Tree tree;
	std::vector<FolderEntry> entries;
	ASSERT_TRUE(ListFolder(tree.root.Get(), entries));
	std::map<String, EntryKind> kinds;
	for(const FolderEntry& e : entries)
		kinds[e.name] = e.kind;
	// Links are reported as links whatever their target, the dangling one included. "." and ".."
	// are not listed, so "in" yields four entries.
	EXPECT_EQ(kinds, (std::map<String, EntryKind>{{"sub", EntryKind::Folder}, {"link", EntryKind::Link}, {"relative-link", EntryKind::Link}, {"dangling", EntryKind::Link}}));
	// Listed twice through the same descriptor: each listing starts at the beginning.
	entries.clear();
	ASSERT_TRUE(ListFolder(tree.root.Get(), entries));
	EXPECT_EQ(entries.size(), 4u);

	// The first readdir fails with EIO, and ListFolder reports failure instead of a partial list.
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
		// A plain rename may replace an empty folder; this one refuses to replace "other".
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
		// Moves tree/swap aside, plants a link to outside under its name, then removes the link
		// and moves the folder back. At any moment of the deletion, tree/swap may therefore be a
		// link out of the tree.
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
		// The race may leave parts of the tree, or the folder that was set aside, so both are
		// deleted again once the swapper has stopped.
		DeleteFolderDeep(tmp / "tree");
		DeleteFolderDeep(tmp / "tree-aside");
		int kept = 0;
		for(int i = 0; i < files; i++)
			kept += ReadBack(tmp / ("outside/f" + std::to_string(i))) == "keep";
		ASSERT_EQ(kept, files);
	}
}

// A tree deeper than the process has descriptors: the walk holds one per level, and
// the folders it cannot open any more are deleted in later rounds.
TEST(FolderAt, DeepDeletionGoesDeeperThanTheDescriptorLimit)
{
	TempFolder tmp;
	const int depth = 300;
	{
		// Each level is made relative to the previous level's descriptor, so no path grows with
		// the depth. Reset closes the previous level, so at most two descriptors are open.
		Fd level(OpenFolder(tmp.Folder("deep")));
		for(int i = 0; i < depth && level; i++) {
			ASSERT_EQ(mkdirat(level.Get(), "d", 0755), 0);
			Fd file(openat(level.Get(), "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
			level.Reset(openat(level.Get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
		}
		ASSERT_TRUE(level);
	}
	tmp.Write("outside/keep", "keep");
	rlimit saved;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
	rlimit low = saved;
	// A soft limit of 64 descriptors, well below the 300 levels.
	low.rlim_cur = 64;
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
	bool deleted = DeleteFolderDeep(tmp / "deep");
	// Restored before any check, so a failing expectation cannot leave the limit low for later
	// tests.
	setrlimit(RLIMIT_NOFILE, &saved);
	EXPECT_TRUE(deleted);
	EXPECT_EQ(TreeListing(tmp.Path()), (std::vector<String>{"outside/", "outside/keep"}));
}
