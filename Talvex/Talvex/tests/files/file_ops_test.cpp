/*
 * Tests the file operations against a real temporary folder. Several tests swap an entry of Sys()
 * for a hook that acts as another process at a chosen moment, and put the real call back before
 * checking anything, so a failed check never leaves the hook in place. Others run a call under
 * ForEachFailingCall, which is given a reset, the call and a check of its result and failure
 * description, to show that a failure leaves a file either unchanged or fully written.
 */
#include <Talvex/Talvex/FileOps.h>

#include <testing/TrashHome.h>

#include <framework/core/FileSystem.h>
#include <framework/core/SysCalls.h>
#include <testing/TempFolder.h>

#include <framework/core/testing/SysFaults.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace fw;
using namespace talvex;
using fw::testing::ForEachFailingCall;
using fw::testing::ReadBack;
using fw::testing::RunningAsRoot;
using fw::testing::TempFolder;
using fw::testing::TreeListing;

namespace {

// Only the three write bits; 0 also when stat fails.
mode_t WriteBits(const String& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_mode & 0222 : 0;
}

// All permission bits, set-id and sticky bits included; 0 when stat fails.
mode_t ModeOf(const String& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(AppendFileToFile, CopiesWhenTheTargetIsMissingElseAppendsEveryByte)
{
	TempFolder tmp;
	// The NUL byte in the middle shows the data is copied by length, not as a C string; the target
	// name holds a blank.
	String part("x\0y", 3);
	String src = tmp.Write("src", part);
	String target = tmp / "new target";
	ASSERT_TRUE(AppendFileToFile(target.c_str(), src.c_str()));
	EXPECT_EQ(ReadBack(target), part);
	ASSERT_TRUE(AppendFileToFile(target.c_str(), src.c_str()));
	EXPECT_EQ(ReadBack(target), part + part);
}

TEST(AppendFileToFile, FailuresLeaveTheTargetAsItWas)
{
	TempFolder tmp;
	String target = tmp.Write("target", "keep");
	String folder = tmp.Folder("folder");
	String src = tmp.Write("src", "x");
	struct Row {
		const char* why;
		String file, append;
	};
	// Each row must fail on its own; the kept target and the never-made "new" are checked together
	// after the loop.
	const Row rows[] = {
		{"the appended file is missing", target, tmp / "missing"},
		{"the appended file cannot be read", target, folder},
		{"a missing target whose copy fails", tmp / "new", tmp / "missing"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.why);
		EXPECT_FALSE(AppendFileToFile(r.file.c_str(), r.append.c_str()));
	}
	EXPECT_EQ(ReadBack(target), "keep");
	EXPECT_FALSE(FileExists(tmp / "new"));
	// /dev/full opens for writing but every write to it fails with ENOSPC.
	EXPECT_FALSE(AppendFileToFile("/dev/full", src.c_str())); // the write fails
}

TEST(AppendFileToFile, EveryFailingCallLeavesTheTargetAsItWasOrAppendedWhole)
{
	TempFolder tmp;
	const String old = "old bytes";
	String part(150000, 'p');
	String src = tmp.Write("src", part);
	String target = tmp / "target";
	// The same failure sweep runs once with an existing target and once with a missing one, where
	// success means a plain copy.
	for(bool exists : {true, false}) {
		SCOPED_TRACE(exists ? "an existing target" : "a missing target (a copy)");
		auto reset = [&] {
			unlink(target.c_str());
			if(exists)
				tmp.Write("target", old);
		};
		reset();
		const std::vector<String> listing = TreeListing(tmp.Path());
		ForEachFailingCall(
			reset, [&] { return AppendFileToFile(target.c_str(), src.c_str()); },
			[&](bool ok, const String& what) {
				SCOPED_TRACE(what);
				String got = ReadBack(target);
				if(ok) {
					EXPECT_TRUE(got == (exists ? old + part : part)) << got.size() << " bytes";
				}
				else if(exists) {
					EXPECT_EQ(got, old);
				}
				else {
					EXPECT_FALSE(FileExists(target));
				}
				// The entry count grows by one only when a copy succeeded, so no failure may leave
				// a temporary file behind.
				EXPECT_EQ(TreeListing(tmp.Path()).size(), listing.size() + (ok && !exists)); // no temporary
			});
	}
}

namespace {

// Another process that makes the target file when the source is opened, so after any
// check that the target is missing.
struct RivalAtOpen {
	// Static members because Sys().openat takes a plain function pointer, which cannot capture the
	// test's paths.
	static inline String source, target;
	static inline bool made = false;
	static int OpenAt(int dirfd, const char* path, int flags, mode_t mode)
	{
		// Only the first open of the source makes the target; every call then goes on to the real
		// openat.
		if(!made && source == path) {
			made = true;
			std::ofstream(target, std::ios::binary) << "theirs ";
		}
		return RealSysCalls().openat(dirfd, path, flags, mode);
	}
};

} // namespace

TEST(AppendFileToFile, ATargetMadeMeanwhileIsAppendedToNotReplaced)
{
	TempFolder tmp;
	RivalAtOpen::source = tmp.Write("src", "mine");
	RivalAtOpen::target = tmp / "target";
	RivalAtOpen::made = false;
	Sys().openat = RivalAtOpen::OpenAt;
	bool ok = AppendFileToFile(RivalAtOpen::target.c_str(), RivalAtOpen::source.c_str());
	Sys().openat = RealSysCalls().openat;
	ASSERT_TRUE(RivalAtOpen::made);
	EXPECT_TRUE(ok);
	// The rival's bytes come first and the source is appended after them.
	EXPECT_EQ(ReadBack(RivalAtOpen::target), "theirs mine");
	EXPECT_EQ(TreeListing(tmp.Path()), (std::vector<String>{"src", "target"})); // no temporary
}

TEST(AppendTextToFile, EveryFailingCallLeavesTheFileAsItWasOrAppendedWhole)
{
	TempFolder tmp;
	String target = tmp / "log";
	String text(100000, 't');
	// Each run starts from a file holding "line\n"; on failure it must still hold exactly that.
	ForEachFailingCall([&] { tmp.Write("log", "line\n"); }, [&] { return AppendTextToFile(target.c_str(), text.c_str()); },
	                   [&](bool ok, const String& what) {
						   SCOPED_TRACE(what);
						   String got = ReadBack(target);
						   EXPECT_TRUE(got == (ok ? "line\n" + text : "line\n")) << got.size() << " bytes";
					   });
}

TEST(AppendTextToFile, CreatesAndAppendsWithoutAddingAnything)
{
	TempFolder tmp;
	// A name starting with '-' and holding quotes must be used as given.
	String f = tmp / "-f \"x\"";
	EXPECT_TRUE(AppendTextToFile(f.c_str(), "one"));
	EXPECT_TRUE(AppendTextToFile(f.c_str(), ""));
	EXPECT_TRUE(AppendTextToFile(f.c_str(), "two\n"));
	EXPECT_EQ(ReadBack(f), "onetwo\n");
	// A missing parent folder and a folder given as the file both fail.
	EXPECT_FALSE(AppendTextToFile((tmp / "missing/f").c_str(), "x"));
	EXPECT_FALSE(AppendTextToFile(tmp.Path().c_str(), "x"));
}

TEST(JoinPath3, AddsASeparatorOnlyWhereNeitherSideHasOne)
{
	struct Row {
		String first;
		const char* second;
		const char* third;
		String joined;
	};
	// Existing separators are never removed: "a/" and "/b" stay "a//b".
	const Row rows[] = {
		{"/a", "b", "c.txt", "/a/b/c.txt"},
		{"", "b", "c", "b/c"},
		{"a", "", "c", "a/c"}, // the separator comes before the empty part, once
		{"a/", "/b", "c", "a//b/c"},
		{"a", "b/", "c", "a/b/c"},
		{"", "", "", ""},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.joined);
		EXPECT_EQ(JoinPath3(r.first, r.second, r.third), r.joined);
	}
}

TEST(IsShortcutFile, ExtensionIsExactlyDotLnk)
{
	struct Row {
		const char* path;
		bool shortcut;
	};
	// The match is case-sensitive and only on the end of the whole path: a ".lnk" folder with a
	// trailing slash or a later component does not count.
	const Row rows[] = {
		{"/a/b.lnk", true},
		{"b.lnk", true},
		{".lnk", true},
		{"b.LNK", false},
		{"x.Lnk", false},
		{"b.lnk.txt", false},
		{"/dir.lnk/", false},
		{"/dir.lnk/x", false},
		{"/a.b/c", false},
		{"", false},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.path);
		EXPECT_EQ(IsShortcutFile(r.path), r.shortcut);
	}
}

TEST(ReadOnly, MarkAndReadTheWriteBits)
{
	TempFolder tmp;
	String f = tmp.Write("f");
	chmod(f.c_str(), 0644);
	bool u = true, g = true, o = true;
	// 0644 has the user write bit, so the user part is reported as not read-only.
	ASSERT_TRUE(IsMarkedReadOnly(f.c_str(), u, g, o));
	EXPECT_FALSE(u);

	EXPECT_TRUE(MarkReadOnly(f.c_str(), true));
	EXPECT_EQ(WriteBits(f), 0u);
	ASSERT_TRUE(IsMarkedReadOnly(f.c_str(), u, g, o));
	EXPECT_TRUE(u && g && o);

	// Clearing read-only restores write bits only as far as the umask allows.
	mode_t mask = umask(022);
	EXPECT_TRUE(MarkReadOnly(f.c_str(), false));
	EXPECT_EQ(WriteBits(f), mode_t(S_IWUSR));
	// With the two extra flags the result is still only the user write bit.
	EXPECT_TRUE(MarkReadOnly(f.c_str(), false, true, true));
	EXPECT_EQ(WriteBits(f), mode_t(S_IWUSR));
	// umask is process-wide, so the previous mask is put back for later tests.
	umask(mask);

	chmod(f.c_str(), 0666);
	// From 0666 this call clears the group write bit and keeps the user and other ones.
	EXPECT_TRUE(MarkReadOnly(f.c_str(), false, true, false));
	EXPECT_EQ(WriteBits(f), mode_t(S_IWUSR | S_IWOTH));
}

TEST(ReadOnly, UnchangedStateIsNotWritten)
{
	TempFolder tmp;
	String f = tmp.Write("f");
	chmod(f.c_str(), 0444);
	struct stat before, after;
	stat(f.c_str(), &before);
	EXPECT_TRUE(MarkReadOnly(f.c_str(), true));
	stat(f.c_str(), &after);
	// chmod updates the change time, so an equal ctime shows no mode change was written.
	EXPECT_EQ(before.st_ctim.tv_sec, after.st_ctim.tv_sec);
	EXPECT_EQ(before.st_ctim.tv_nsec, after.st_ctim.tv_nsec);
}

TEST(ReadOnly, MissingPath)
{
	TempFolder tmp;
	String missing = tmp / "missing";
	EXPECT_FALSE(MarkReadOnly(missing.c_str(), true));
	bool u = true, g = false, o = true;
	EXPECT_FALSE(IsMarkedReadOnly(missing.c_str(), u, g, o));
	EXPECT_TRUE(u && !g && o); // untouched
}

TEST(MoveFileWithFlags, OverrideReadOnlyCarriesTheStateToTheTarget)
{
	TempFolder tmp;
	// 0464 has only the group write bit, so the test shows each class's bit is carried over, not
	// just the user's.
	for(mode_t mode : {mode_t(0444), mode_t(0644), mode_t(0464)}) {
		SCOPED_TRACE(mode);
		String from = tmp.Write("from");
		chmod(from.c_str(), mode);
		String to = tmp / "to";
		ASSERT_TRUE(MoveFileWithFlags(from.c_str(), to.c_str(), OVERRIDE_READONLY));
		EXPECT_FALSE(FileExists(from));
		EXPECT_EQ(WriteBits(to), mode & 0222);
		chmod(to.c_str(), 0644);
		// The target is deleted so the next round's move finds no file there.
		FileDelete(to);
	}
}

TEST(MoveFileWithFlags, AFailedMoveLeavesBothFilesAsTheyWere)
{
	TempFolder tmp;
	String from = tmp.Write("from", "from");
	String to = tmp.Write("to", "to");
	chmod(from.c_str(), 0444);
	chmod(to.c_str(), 0664);
	// The target already exists, so the move must fail even with the override.
	EXPECT_FALSE(MoveFileWithFlags(from.c_str(), to.c_str(), OVERRIDE_READONLY));
	EXPECT_EQ(ReadBack(to), "to");
	EXPECT_EQ(ReadBack(from), "from");
	EXPECT_EQ(ModeOf(from), 0444u); // the state goes back onto the file it came from
	EXPECT_EQ(ModeOf(to), 0664u);   // and the file already there is not touched
}

namespace {

// Another process that takes the moved file away from the target right after the
// rename and puts a file of its own there.
struct RivalAfterRename {
	static inline String target, aside;
	static int RenameAt2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
	{
		int result = RealSysCalls().renameat2(fromDir, from, toDir, to, flags);
		// Reacts only to a successful rename onto the test's target.
		if(result == 0 && target == to) {
			rename(target.c_str(), aside.c_str());
			std::ofstream(target, std::ios::binary) << "theirs";
			chmod(target.c_str(), 0644);
		}
		return result;
	}
};

} // namespace

TEST(MoveFileWithFlags, TheStateGoesBackOntoTheMovedFileNotWhatTheTargetNamesSince)
{
	TempFolder tmp;
	String from = tmp.Write("from", "mine");
	chmod(from.c_str(), 0444);
	RivalAfterRename::target = tmp / "to";
	RivalAfterRename::aside = tmp / "aside";
	Sys().renameat2 = RivalAfterRename::RenameAt2;
	bool moved = MoveFileWithFlags(from.c_str(), RivalAfterRename::target.c_str(), OVERRIDE_READONLY);
	Sys().renameat2 = RealSysCalls().renameat2;
	EXPECT_TRUE(moved);
	EXPECT_EQ(ReadBack(RivalAfterRename::aside), "mine");
	EXPECT_EQ(ModeOf(RivalAfterRename::aside), 0444u);  // the moved file is read-only again
	EXPECT_EQ(ModeOf(RivalAfterRename::target), 0644u); // the rival's file is untouched
}

TEST(MoveFileWithFlags, ANewFileAtTheTargetDuringTheMoveIsNeverReplaced)
{
	// Another thread creates the target (exclusively) while the move runs, after any
	// check the move could make: whichever comes first wins, and the other is refused.
	TempFolder tmp;
	String from = tmp / "from", to = tmp / "to";
	// Many rounds give the two threads many chances to interleave at different points.
	for(int round = 0; round < 2000; round++) {
		tmp.Write("from", "moved");
		std::atomic<bool> go{false};
		bool rivalMade = false;
		std::thread rival([&] {
			// Busy-waits so the rival starts as close as possible to the move.
			while(!go) {
			}
			// O_EXCL makes the rival's create fail if the moved file is already there.
			int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
			rivalMade = fd >= 0;
			if(fd >= 0)
				close(fd);
		});
		go = true;
		bool moved = MoveFileWithFlags(from.c_str(), to.c_str(), 0);
		rival.join();
		// Exactly one side wins each round: the move or the rival's create succeeded, never both
		// and never neither.
		ASSERT_NE(moved, rivalMade) << round;
		ASSERT_EQ(ReadBack(to), moved ? "moved" : "") << round; // the rival's file survives
		ASSERT_EQ(FileExists(from), !moved) << round;
		// Both names are removed so the next round starts from a missing target.
		unlink(from.c_str());
		unlink(to.c_str());
	}
}

TEST(MoveFileWithFlags, TheOverrideNeverChangesWhatALinkPointsTo)
{
	TempFolder tmp;
	String outside = tmp.Write("outside/target", "keep");
	chmod(outside.c_str(), 0444);
	symlink(outside.c_str(), (tmp / "link").c_str());
	ASSERT_TRUE(MoveFileWithFlags((tmp / "link").c_str(), (tmp / "moved").c_str(), OVERRIDE_READONLY));
	// Moving a link moves the link itself: it still points at the outside file, whose mode stays
	// 0444.
	EXPECT_EQ(GetSymLinkPath(tmp / "moved"), outside);
	EXPECT_EQ(ModeOf(outside), 0444u);
	// Deleting the link removes only the link; the file it points to keeps its content and mode.
	EXPECT_TRUE(DeleteFileWithFlags((tmp / "moved").c_str(), OVERRIDE_READONLY));
	EXPECT_EQ(ModeOf(outside), 0444u);
	EXPECT_EQ(ReadBack(outside), "keep");
	// Nor does marking a link: it has no state of its own to set.
	symlink(outside.c_str(), (tmp / "link2").c_str());
	// Setting read-only on a link fails, while clearing it succeeds and changes nothing.
	EXPECT_FALSE(MarkReadOnly((tmp / "link2").c_str(), true));
	EXPECT_TRUE(MarkReadOnly((tmp / "link2").c_str(), false));
	EXPECT_EQ(ModeOf(outside), 0444u);
}

TEST(DeleteFileWithFlags, OverrideReadOnlyDeletesAProtectedFile)
{
	TempFolder tmp;
	String f = tmp.Write("f");
	chmod(f.c_str(), 0444);
	// A read-only file must be refused without the override; that check is skipped when running as
	// root.
	if(!RunningAsRoot()) {
		EXPECT_FALSE(DeleteFileWithFlags(f.c_str(), 0));
		EXPECT_TRUE(FileExists(f));
	}
	EXPECT_TRUE(DeleteFileWithFlags(f.c_str(), OVERRIDE_READONLY | FOLLOW_SHORTCUTS));
	EXPECT_FALSE(FileExists(f));
	// A second delete of the now missing file fails.
	EXPECT_FALSE(DeleteFileWithFlags(f.c_str(), OVERRIDE_READONLY));
}

TEST(DeleteFileWithFlags, RecycleBinKeepsTheReadOnlyState)
{
	TempFolder tmp;
	fw::testing::TrashHome trash(tmp);
	String f = tmp.Write("doc.txt", "x");
	chmod(f.c_str(), 0444);
	ASSERT_TRUE(DeleteFileWithFlags(f.c_str(), TO_RECYCLE_BIN | OVERRIDE_READONLY));
	EXPECT_FALSE(FileExists(f));
	// The trashed file lands under files/ with its name kept and, per the check below, no write
	// bits.
	String trashed = AppendFileName(trash.Trash(), "files/doc.txt");
	ASSERT_TRUE(FileExists(trashed));
	EXPECT_EQ(WriteBits(trashed), 0u);
	// A missing file cannot be sent to the recycle bin.
	EXPECT_FALSE(DeleteFileWithFlags((tmp / "missing").c_str(), TO_RECYCLE_BIN));
}

TEST(FolderExistsWithFlags, ShortcutsCountOnlyWhenFollowed)
{
	TempFolder tmp;
	tmp.Folder("dir");
	tmp.Write("file");
	symlink((tmp / "dir").c_str(), (tmp / "x.lnk").c_str());
	symlink("dir", (tmp / "relative.lnk").c_str());
	symlink("file", (tmp / "to-file.lnk").c_str());
	symlink("missing", (tmp / "broken.lnk").c_str());
	tmp.Write("plain.lnk");
	struct Row {
		const char* name;
		bool plain, followed;
	};
	// Without FOLLOW_SHORTCUTS only a real folder counts; with it a link also counts when it
	// resolves to a folder, a relative link being resolved from its own folder.
	const Row rows[] = {
		{"dir", true, true},
		{"x.lnk", false, true},
		{"relative.lnk", false, true},
		{"to-file.lnk", false, false},
		{"broken.lnk", false, false},
		{"plain.lnk", false, false}, // not a link: no target
		{"file", false, false},
		{"missing", false, false},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.name);
		String p = tmp / r.name;
		EXPECT_EQ(FolderExistsWithFlags(p.c_str(), 0), r.plain);
		EXPECT_EQ(FolderExistsWithFlags(p.c_str(), FOLLOW_SHORTCUTS), r.followed);
	}
}

TEST(ReadWholeFile, EveryByteAroundTheChunkSize)
{
	TempFolder tmp;
	// Sizes at and around 1024 and its multiples catch a dropped or doubled byte at a chunk edge;
	// 0 checks an empty file.
	for(size_t size : {0, 1, 1023, 1024, 1025, 2048, 5000}) {
		SCOPED_TRACE(size);
		String data;
		// A period of 251, not 256, keeps the byte pattern from lining up with the chunk
		// boundaries, so a misplaced chunk shows.
		for(size_t i = 0; i < size; i++)
			data += char(i % 251);
		String p = tmp.Write("f" + std::to_string(size), data);
		EXPECT_EQ(ReadWholeFile(p), data);
	}
	// A missing file reads as empty.
	EXPECT_EQ(ReadWholeFile(tmp / "missing"), "");
}
