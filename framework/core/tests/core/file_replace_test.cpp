/*
 * Tests replacing a file whole through SaveFile, SaveNewFile and FileReplacement. The new version
 * is written as a temporary beside the target and takes its name only on Commit, so the target
 * must hold its old content or all of the new, keep owner, group and mode, and leave no temporary,
 * under each failing call ForEachFailingCall injects. Further cases cover links, folders, named
 * pipes, permissions checked as another user, paths below an open folder and the no-replace mode.
 */
#include <framework/core/FileReplace.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/FolderAt.h>
#include <framework/core/testing/OtherUser.h>
#include <framework/core/testing/SysFaults.h>

#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace fw;
using namespace fw::testing;

namespace {

// stat is not checked; a missing path yields the zeroed struct, so its mode and owner read as 0.
struct stat StatOf(const String& path)
{
	struct stat st {};
	stat(path.c_str(), &st);
	return st;
}

// The names in the folder, so that a temporary left behind shows.
std::vector<String> Names(const String& folder)
{
	std::vector<String> names;
	for(FindFile ff(AppendFileName(folder, "*")); ff; ff.Next())
		names.push_back(ff.GetName());
	return names;
}

} // namespace

TEST(FileReplace, EveryFailingCallLeavesTheOldFileWithItsModeOrGivesTheNewOne)
{
	const String oldData = "old content\n";
	String newData(200000, 'n'); // more than one write, so that a short count matters
	TempFolder tmp;
	String path = tmp / "file";
	// Both content and mode 0640 are restored before each run, so the mode check shows every
	// replacement kept it.
	auto reset = [&] {
		tmp.Write("file", oldData);
		chmod(path.c_str(), 0640);
	};
	ForEachFailingCall(
		reset, [&] { return SaveFile(path, newData); }, [&](bool ok, const String& what) {
		SCOPED_TRACE(what);
		EXPECT_EQ(LoadFile(path), ok ? newData : oldData);
		// 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
		EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
		EXPECT_EQ(Names(tmp.Path()), std::vector<String>{"file"}); });
}

TEST(FileReplace, SaveFileReportsANewFileThatCouldNotBeWritten)
{
	TempFolder tmp;
	String path = tmp / "new";
	ForEachFailingCall([&] { unlink(path.c_str()); }, [&] { return SaveFile(path, "data"); },
	                   [&](bool ok, const String& what) {
						   SCOPED_TRACE(what);
						   EXPECT_EQ(FileExists(path), ok);
						   if(ok) {
							   EXPECT_EQ(LoadFile(path), "data");
						   }
						   EXPECT_EQ(Names(tmp.Path()).size(), ok ? 1u : 0u);
					   },
	                   {Fault::Eio});
}

TEST(FileReplace, WritesThroughALinkAndBreaksHardLinks)
{
	TempFolder tmp;
	String real = tmp.Write("real", "old");
	// The hard link keeping "old" while "real" reads "new" shows that the save gave the name a new
	// file instead of rewriting the old one.
	symlink("real", (tmp / "link").c_str());
	link(real.c_str(), (tmp / "hard").c_str());
	ASSERT_TRUE(SaveFile(tmp / "link", "new"));
	struct stat st;
	ASSERT_EQ(lstat((tmp / "link").c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode)); // the link stays a link
	EXPECT_EQ(LoadFile(real), "new");
	EXPECT_EQ(LoadFile(tmp / "hard"), "old"); // the other name keeps the old file
}

TEST(FileReplace, FoldersAndMissingFoldersAreRefused)
{
	TempFolder tmp;
	tmp.Folder("dir");
	errno = 0;
	// A folder is refused with EISDIR; the trailing-slash form and a missing parent are refused
	// too, and dir must stay empty.
	EXPECT_FALSE(SaveFile(tmp / "dir", "x"));
	EXPECT_EQ(errno, EISDIR);
	EXPECT_FALSE(SaveFile(tmp / "dir/", "x"));
	EXPECT_FALSE(SaveFile(tmp / "missing/x", "x"));
	EXPECT_EQ(Names(tmp / "dir"), std::vector<String>{});
}

TEST(FileReplace, ATargetTheCallerCannotWriteIsRefusedUntouched)
{
	if(!CanRunAsOtherUser())
		GTEST_SKIP() << "needs root to switch to another user";
	TempFolder tmp;
	chmod(tmp.Path().c_str(), 0777); // the folder is writable for everyone
	String readOnly = tmp.Write("read-only", "keep");
	String others = tmp.Write("of-root", "keep");
	chmod(readOnly.c_str(), 0444);
	// read-only is the other user's but mode 0444; of-root stays root's with mode 0644: one is
	// closed by its mode, the other by its owner.
	chown(readOnly.c_str(), otherUid, otherGid);
	chmod(others.c_str(), 0644);
	EXPECT_TRUE(RunAsOtherUser([&] {
		errno = 0;
		bool refused = !SaveFile(readOnly, "new") && errno == EACCES;
		// refused comes last in each &&, so every call runs even after an earlier check fails.
		refused = !SaveFile(others, "new") && errno == EACCES && refused;
		refused = !FileCopy(others, readOnly) && refused;
		return refused;
	}));
	EXPECT_EQ(LoadFile(readOnly), "keep");
	EXPECT_EQ(LoadFile(others), "keep");
	// Owners are unchanged, so neither file was swapped for one made by the other user.
	EXPECT_EQ(StatOf(others).st_uid, 0u);
	EXPECT_EQ(StatOf(readOnly).st_uid, otherUid);
	EXPECT_EQ(Names(tmp.Path()).size(), 2u);
}

TEST(FileReplace, AnotherUsersFileThatTheCallerMayWriteKeepsItsOwner)
{
	if(!CanRunAsOtherUser())
		GTEST_SKIP() << "needs root to switch to another user";
	TempFolder tmp;
	chmod(tmp.Path().c_str(), 0777); // the temporary could be made beside it
	String path = tmp.Write("of-root", "the old content, longer than the new");
	chmod(path.c_str(), 0666);
	EXPECT_TRUE(RunAsOtherUser([&] { return SaveFile(path, "new"); }));
	struct stat st = StatOf(path);
	// A non-root process cannot give a file to root, so keeping uid 0 here means the old file is
	// rewritten in place and cut to the shorter new content.
	EXPECT_EQ(st.st_uid, 0u);
	EXPECT_EQ(st.st_gid, 0u);
	EXPECT_EQ(st.st_mode & 07777, 0666u);
	EXPECT_EQ(LoadFile(path), "new");
	EXPECT_EQ(Names(tmp.Path()), std::vector<String>{"of-root"});
}

TEST(FileReplace, AReplacedFileKeepsItsOwnerGroupAndMode)
{
	if(!CanRunAsOtherUser())
		GTEST_SKIP() << "needs root to own a file of another user";
	TempFolder tmp;
	String path = tmp.Write("file", "old");
	chown(path.c_str(), otherUid, otherGid);
	chmod(path.c_str(), 02751);
	ASSERT_TRUE(SaveFile(path, "new"));
	struct stat st = StatOf(path);
	EXPECT_EQ(st.st_uid, otherUid);
	EXPECT_EQ(st.st_gid, otherGid);
	EXPECT_EQ(st.st_mode & 07777, 02751u);
	EXPECT_EQ(LoadFile(path), "new");
}

TEST(FileReplace, AbandonedOrUncommittedReplacementsLeaveNothing)
{
	TempFolder tmp;
	String path = tmp.Write("file", "old");
	{
		// Leaving the block without Commit must remove the temporary and keep the old content.
		FileReplacement out(path);
		ASSERT_TRUE(out.Open());
		EXPECT_TRUE(out.Write("half"));
		EXPECT_EQ(Names(tmp.Path()).size(), 2u); // the temporary beside it
	}
	EXPECT_EQ(Names(tmp.Path()), std::vector<String>{"file"});
	EXPECT_EQ(LoadFile(path), "old");
	FileReplacement out(path);
	ASSERT_TRUE(out.Open());
	out.Write("new");
	// SetMode, called before Commit, decides the new file's mode, checked as 0600 below.
	out.SetMode(0600);
	ASSERT_TRUE(out.Commit());
	EXPECT_EQ(LoadFile(path), "new");
	EXPECT_EQ(StatOf(path).st_mode & 0777, 0600u);
	EXPECT_FALSE(out.Write("more")); // a committed replacement takes nothing more
}

TEST(FileReplace, ANamedPipeIsWrittenInPlace)
{
	TempFolder tmp;
	String pipe = tmp / "pipe";
	// Opening a FIFO for writing without blocking fails with ENXIO when no reader has it open.
	ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
	errno = 0;
	EXPECT_FALSE(SaveFile(pipe, "x")); // no reader: refused at once, not waiting
	EXPECT_EQ(errno, ENXIO);
	struct stat st;
	ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
	EXPECT_TRUE(S_ISFIFO(st.st_mode)); // not replaced by a regular file
}

TEST(FileReplace, BelowAFolderNothingIsWrittenThroughALink)
{
	TempFolder tmp;
	String outside = tmp.Write("outside/file", "keep");
	tmp.Write("tree/sub/file", "old");
	symlink((tmp / "outside").c_str(), (tmp / "tree/folder-link").c_str());
	symlink(outside.c_str(), (tmp / "tree/file-link").c_str());
	mkfifo((tmp / "tree/pipe").c_str(), 0600);
	// Paths given to FileReplacement with tree.Get() are taken relative to that open folder.
	Fd tree(OpenFolder(tmp / "tree"));
	ASSERT_TRUE(tree);
	struct Row {
		const char* path;
		int error;
	};
	// Plain paths inside succeed; a link anywhere in the path, a step out through "..", a pipe, a
	// folder or a missing parent is refused with the errno shown.
	const Row rows[] = {
		{"sub/file", 0},
		{"sub/new", 0},
		{"new", 0},
		{"file-link", ELOOP},
		{"folder-link/file", ELOOP},
		{"folder-link/new", ELOOP},
		{"../outside/file", EXDEV},
		{"pipe", EINVAL},
		{"sub", EISDIR},
		{"missing/new", ENOENT},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.path);
		FileReplacement out(tree.Get(), r.path);
		errno = 0;
		bool ok = out.Open() && out.Write("new") && out.Commit();
		EXPECT_EQ(ok, r.error == 0);
		if(r.error == ELOOP) {
			// Either errno is taken for a link, whether it is the last component or one above it.
			EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
		}
		else if(r.error) {
			EXPECT_EQ(errno, r.error);
		}
		else {
			EXPECT_EQ(LoadFile(tmp / (String("tree/") + r.path)), "new");
		}
	}
	EXPECT_EQ(LoadFile(outside), "keep");
	EXPECT_EQ(Names(tmp / "outside"), std::vector<String>{"file"});
}

TEST(FileReplace, ANewFileOnlyNeverReplacesWhatIsThereOrComesMeanwhile)
{
	TempFolder tmp;
	String file = tmp.Write("file", "theirs");
	tmp.Folder("dir");
	symlink("missing", (tmp / "dangling").c_str());
	// A file, a folder and a dangling link all occupy the name, so each fails with EEXIST.
	for(const char* name : {"file", "dir", "dangling"}) {
		SCOPED_TRACE(name);
		errno = 0;
		EXPECT_FALSE(SaveNewFile(tmp / name, "mine"));
		EXPECT_EQ(errno, EEXIST);
	}
	EXPECT_EQ(LoadFile(file), "theirs");
	EXPECT_FALSE(FileExists(tmp / "missing")); // not written through the link

	// Another process makes the file while the content is being written.
	String late = tmp / "late";
	FileReplacement out(late);
	// With SetNoReplace, Commit fails if the name has been taken since Open, here by a write
	// between Write and Commit.
	out.SetNoReplace();
	ASSERT_TRUE(out.Open());
	ASSERT_TRUE(out.Write("mine"));
	tmp.Write("late", "theirs");
	errno = 0;
	EXPECT_FALSE(out.Commit());
	EXPECT_EQ(errno, EEXIST);
	EXPECT_EQ(LoadFile(late), "theirs");

	EXPECT_TRUE(SaveNewFile(tmp / "new", "mine"));
	EXPECT_EQ(LoadFile(tmp / "new"), "mine");
	EXPECT_EQ(Names(tmp.Path()), (std::vector<String>{"dangling", "dir", "file", "late", "new"}));
}

TEST(FileReplace, EveryFailingCallOfANewFileGivesItWholeOrNotAtAll)
{
	TempFolder tmp;
	String path = tmp / "new";
	String data(200000, 'n');
	// Each run starts without the file; any failing call must leave all 200000 bytes or no file.
	ForEachFailingCall([&] { unlink(path.c_str()); }, [&] { return SaveNewFile(path, data); },
	                   [&](bool ok, const String& what) {
						   SCOPED_TRACE(what);
						   EXPECT_EQ(LoadFile(path), ok ? data : String());
						   EXPECT_EQ(Names(tmp.Path()).size(), ok ? 1u : 0u); // no temporary
					   });
}

TEST(FileReplace, ADanglingLinkGetsItsFileWholeOrNotAtAll)
{
	TempFolder tmp;
	tmp.Folder("real");
	// link points to the missing real/new and chain to link; saving through either must create
	// real/new.
	symlink("real/new", (tmp / "link").c_str());
	symlink((tmp / "link").c_str(), (tmp / "chain").c_str());
	String data(200000, 'd');
	for(const char* name : {"link", "chain"}) {
		SCOPED_TRACE(name);
		String path = tmp / name;
		ForEachFailingCall([&] { unlink((tmp / "real/new").c_str()); }, [&] { return SaveFile(path, data); },
		                   [&](bool ok, const String& what) {
							   SCOPED_TRACE(what);
							   EXPECT_EQ(LoadFile(tmp / "real/new"), ok ? data : String());
							   EXPECT_EQ(Names(tmp / "real").size(), ok ? 1u : 0u); // nothing partly written
						   },
		                   {Fault::Eio});
		struct stat st;
		ASSERT_EQ(lstat(path.c_str(), &st), 0);
		EXPECT_TRUE(S_ISLNK(st.st_mode));
	}
}
