/*
 * Tests the path-based helpers one behaviour at a time in a fresh TempFolder: existence of each
 * kind of entry, copy, move, delete, folder creation, deep deletion, save and load, opening for
 * reading, and umask and link queries. Links are expected to be seen through by existence checks
 * but removed rather than followed by deep deletion, and named pipes to be refused at once instead
 * of waited on.
 */
#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/Stream.h>

#include <framework/core/testing/OtherUser.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace fw;
using fw::testing::ReadBack;
using fw::testing::RunningAsRoot;
using fw::testing::TempFolder;

namespace {

mode_t ModeOf(const String& path)
{
	struct stat st;
	// Only permission bits are kept; 0 stands for a path stat cannot reach.
	return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

TEST(FileSystem, ExistenceOfEachKindOfEntry)
{
	TempFolder tmp;
	// The name holds a space and quotes, which path handling must pass through unchanged.
	tmp.Write("file \"q\"");
	tmp.Folder("dir");
	symlink("dir", (tmp / "link-to-dir").c_str());
	symlink("dir", (tmp / "short.lnk").c_str());
	symlink("nowhere", (tmp / "dangling").c_str());
	struct Row {
		String name;
		bool file, folder, realFolder;
	};
	// A dangling link counts as an existing file, while a path below a file exists as nothing.
	const Row rows[] = {
		{"file \"q\"", true, false, false},
		{"dir", false, true, true},
		{"dir/", false, true, true},
		{"link-to-dir", false, true, false}, // an ordinary link is seen through, but is no folder itself
		{"link-to-dir/", false, true, true}, // the trailing "/" names the folder it points to
		{"short.lnk", true, false, false},   // a shortcut is a file of its own
		{"dangling", true, false, false},
		{"missing", false, false, false},
		{"file \"q\"/x", false, false, false},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.name);
		EXPECT_EQ(FileExists(tmp / r.name), r.file);
		EXPECT_EQ(DirectoryExists(tmp / r.name), r.folder);
		EXPECT_EQ(RealDirectoryExists(tmp / r.name), r.realFolder);
	}
}

TEST(FileSystem, FileCopyReplacesTheTargetWithContentModeAndTime)
{
	TempFolder tmp;
	// The explicit length keeps the NUL byte, which a C-string constructor would stop at.
	String data("a\0b\xff", 4);
	String from = tmp.Write("from", data);
	chmod(from.c_str(), 0640);
	// UTIME_OMIT leaves the access time; the modification time is set to exactly 1'200'000'000
	// seconds so the copy can be compared to it.
	const timespec times[2] = {{0, UTIME_OMIT}, {1'200'000'000, 0}};
	utimensat(AT_FDCWD, from.c_str(), times, 0);
	// The old target is longer than the source, so a copy that did not truncate would leave a
	// tail.
	String to = tmp.Write("to", "older and longer content");

	ASSERT_TRUE(FileCopy(from, to));
	EXPECT_EQ(ReadBack(to), data);
	EXPECT_EQ(ModeOf(to), 0640u);
	struct stat st;
	stat(to.c_str(), &st);
	EXPECT_EQ(st.st_mtime, 1'200'000'000);
}

TEST(FileSystem, FailedFileCopyLeavesTheTargetAlone)
{
	TempFolder tmp;
	String to = tmp.Write("to", "keep");
	tmp.Folder("dir");
	EXPECT_FALSE(FileCopy(tmp / "missing", to));
	EXPECT_FALSE(FileCopy(tmp / "dir", to)); // a folder is not a file
	EXPECT_FALSE(FileCopy(to, tmp / "no/such/folder/x"));
	EXPECT_EQ(ReadBack(to), "keep");
	// The pattern matches any name starting "to." with at least one more character.
	FindFile leftovers(tmp / "to.?*"); // no temporary file left behind
	EXPECT_FALSE(leftovers) << leftovers.GetName();
}

TEST(FileSystem, WriteProtectedTargetIsNotReplaced)
{
	TempFolder tmp;
	String from = tmp.Write("from", "new");
	String to = tmp.Write("to", "old");
	chmod(to.c_str(), 0444);
	auto refused = [&] { return !FileCopy(from, to) && !SaveFile(to, "new") && !FileDelete(to); };
	if(RunningAsRoot()) { // root may write to any file: try it as somebody else
		chmod(tmp.Path().c_str(), 0777);
		chown(to.c_str(), fw::testing::otherUid, fw::testing::otherGid);
		EXPECT_TRUE(fw::testing::RunAsOtherUser(refused));
	}
	else
		EXPECT_TRUE(refused());
	EXPECT_EQ(ReadBack(to), "old");
}

TEST(FileSystem, FileMoveNeverReplaces)
{
	TempFolder tmp;
	String a = tmp.Write("a", "A");
	String b = tmp.Write("b", "B");
	// A taken name makes FileMove fail and keeps b; a free one beginning with '-' and holding a
	// space works.
	EXPECT_FALSE(FileMove(a, b));
	EXPECT_EQ(ReadBack(b), "B");
	EXPECT_TRUE(FileMove(a, tmp / "-c d"));
	EXPECT_FALSE(FileExists(a));
	EXPECT_EQ(ReadBack(tmp / "-c d"), "A");
	EXPECT_FALSE(FileMove(tmp / "missing", tmp / "e"));
}

TEST(FileSystem, DeleteAndCreateOneLevel)
{
	TempFolder tmp;
	String f = tmp.Write("f");
	tmp.Write("full/x");
	EXPECT_FALSE(FileDelete(tmp / "full")); // not for folders
	EXPECT_TRUE(FileDelete(f));
	EXPECT_FALSE(FileDelete(f));
	EXPECT_FALSE(DirectoryDelete(tmp / "full")); // not empty
	EXPECT_TRUE(DirectoryCreate(tmp / "new"));
	EXPECT_FALSE(DirectoryCreate(tmp / "new"));
	EXPECT_FALSE(DirectoryCreate(tmp / "a/b")); // the parent must exist
	EXPECT_TRUE(DirectoryDelete(tmp / "new"));
}

TEST(FileSystem, RealizePathCreatesTheFoldersAboveTheLastComponent)
{
	TempFolder tmp;
	// The last component is taken as a file name: x/y is made but not z, unless a trailing slash
	// makes z a folder; a doubled slash counts once.
	EXPECT_TRUE(RealizePath(tmp / "x/y/z"));
	EXPECT_TRUE(DirectoryExists(tmp / "x/y"));
	EXPECT_FALSE(DirectoryExists(tmp / "x/y/z"));
	EXPECT_TRUE(RealizePath(tmp / "x/y/z/"));
	EXPECT_TRUE(DirectoryExists(tmp / "x/y/z"));
	EXPECT_TRUE(RealizePath(tmp / "x//w/f"));
	EXPECT_TRUE(DirectoryExists(tmp / "x/w"));
	tmp.Write("file");
	EXPECT_FALSE(RealizePath(tmp / "file/sub/f"));
}

TEST(FileSystem, DeleteFolderDeepRemovesLinksNotWhatTheyPointTo)
{
	TempFolder tmp;
	String outside = tmp.Write("outside/keep.txt", "keep");
	tmp.Write("tree/a/b/c.txt", "c");
	// A hidden entry must be removed too for the folder itself to go.
	tmp.Write("tree/.hidden");
	symlink((tmp / "outside").c_str(), (tmp / "tree/a/link").c_str());
	symlink((tmp / "outside").c_str(), (tmp / "top-link").c_str());

	EXPECT_TRUE(DeleteFolderDeep(tmp / "tree"));
	EXPECT_FALSE(DirectoryExists(tmp / "tree"));
	// Given a link to a folder, only the link goes and the folder's file must survive; a missing
	// path counts as done, an empty one fails.
	EXPECT_TRUE(DeleteFolderDeep(tmp / "top-link"));
	EXPECT_EQ(ReadBack(outside), "keep");
	EXPECT_TRUE(DeleteFolderDeep(tmp / "missing"));
	EXPECT_FALSE(DeleteFolderDeep(""));
}

TEST(FileSystem, SaveAndLoadKeepEveryByte)
{
	TempFolder tmp;
	String data;
	for(int i = 0; i < 70000; i++)
		data += char(i * 7);
	String p = tmp / "K\xC3\xB6ln 'q'.bin";
	EXPECT_TRUE(SaveFile(p, data));
	EXPECT_EQ(LoadFile(p), data);
	EXPECT_EQ(GetFileLength(p), 70000);
	// Saving a shorter text must leave no tail of the old 70000 bytes.
	EXPECT_TRUE(SaveFile(p, "short"));
	EXPECT_EQ(LoadFile(p), "short");
	EXPECT_TRUE(SaveFile(p, ""));
	EXPECT_EQ(GetFileLength(p), 0);

	EXPECT_FALSE(SaveFile(tmp / "missing/x", "x"));
	EXPECT_EQ(LoadFile(tmp / "missing"), "");
	EXPECT_EQ(LoadFile(tmp.Path()), "");
	EXPECT_EQ(GetFileLength(tmp / "missing"), -1);
	EXPECT_EQ(GetFileLength(tmp.Path()), -1);
}

TEST(FileSystem, OnlyFileContentIsOpenedForReading)
{
	TempFolder tmp;
	String file = tmp.Write("file", "data");
	String pipe = tmp / "pipe";
	ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
	struct Row {
		String path;
		int error;
	};
	const Row rows[] = {
		{file, 0},
		{tmp.Path(), EISDIR},
		{pipe, EINVAL}, // refused at once instead of waiting for a writer
		{tmp / "missing", ENOENT},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.path);
		errno = 0;
		int fd = OpenFileForReading(r.path);
		EXPECT_EQ(fd >= 0, r.error == 0);
		EXPECT_EQ(fd >= 0 ? 0 : errno, r.error);
		if(fd >= 0) {
			char c;
			EXPECT_EQ(read(fd, &c, 1), 1); // a blocking descriptor again, reading the file
			close(fd);
		}
	}
	// With no writer, the pipe is refused by LoadFile, FileCopy and FileIn instead of blocking.
	EXPECT_EQ(LoadFile(pipe), "");
	EXPECT_FALSE(FileCopy(pipe, tmp / "copy"));
	EXPECT_FALSE(FileExists(tmp / "copy"));
	EXPECT_FALSE(FileIn(pipe).IsOpen());
}

TEST(FileSystem, NamesAtTheLengthLimitCanBeWrittenAndCopied)
{
	TempFolder tmp;
	String longest = tmp / String(255, 'n'); // NAME_MAX on the usual file systems
	EXPECT_TRUE(SaveFile(longest, "data"));
	EXPECT_EQ(LoadFile(longest), "data");
	String copy = tmp / String(254, 'c');
	EXPECT_TRUE(FileCopy(longest, copy));
	EXPECT_EQ(LoadFile(copy), "data");
	int entries = 0;
	for(FindFile ff(tmp / "*"); ff; ff.Next())
		entries++;
	EXPECT_EQ(entries, 2); // no temporary file left beside them
}

TEST(FileSystem, SaveFileKeepsTheModeOfAnExistingFile)
{
	TempFolder tmp;
	String p = tmp.Write("script", "old");
	chmod(p.c_str(), 0750);
	EXPECT_TRUE(SaveFile(p, "new"));
	EXPECT_EQ(ModeOf(p), 0750u);
}

TEST(FileSystem, NewFilesFollowTheUmaskWhichIsReadUnchanged)
{
	TempFolder tmp;
	// umask returns the old mask, which is restored before the mode is read.
	mode_t saved = umask(027);
	EXPECT_EQ(CurrentUmask(), 027u);
	EXPECT_EQ(CurrentUmask(), 027u); // reading it does not change it
	EXPECT_TRUE(SaveFile(tmp / "new", "x"));
	umask(saved);
	// Under 027 the group write bit and all bits for others are cleared, leaving 0640 for the new
	// file.
	EXPECT_EQ(ModeOf(tmp / "new"), 0640u);
}

TEST(FileSystem, SymLinkPath)
{
	TempFolder tmp;
	tmp.Folder("dir");
	symlink("dir", (tmp / "rel.lnk").c_str());
	symlink("/usr", (tmp / "abs.lnk").c_str());
	tmp.Write("plain.lnk");
	// A relative link target is joined to the link's folder, an absolute one is returned as is,
	// and a plain file or missing path gives an empty string.
	EXPECT_EQ(GetSymLinkPath(tmp / "rel.lnk"), tmp / "dir");
	EXPECT_EQ(GetSymLinkPath(tmp / "abs.lnk"), "/usr");
	EXPECT_EQ(GetSymLinkPath(tmp / "plain.lnk"), "");
	EXPECT_EQ(GetSymLinkPath(tmp / "missing"), "");
}
