#include <Talvex/Talvex/FileOps.h>

#include <testing/TrashHome.h>

#include <framework/core/FileSystem.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fw;
using namespace talvex;
using fw::testing::ReadBack;
using fw::testing::RunningAsRoot;
using fw::testing::TempFolder;

namespace {

mode_t WriteBits(const String& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_mode & 0222 : 0;
}

} // namespace

TEST(AppendFileToFile, CopiesWhenTheTargetIsMissingElseAppendsEveryByte)
{
	TempFolder tmp;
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
	struct Row { const char* why; String file, append; };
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
	EXPECT_FALSE(AppendFileToFile("/dev/full", src.c_str())); // the write fails
}

TEST(AppendTextToFile, CreatesAndAppendsWithoutAddingAnything)
{
	TempFolder tmp;
	String f = tmp / "-f \"x\"";
	EXPECT_TRUE(AppendTextToFile(f.c_str(), "one"));
	EXPECT_TRUE(AppendTextToFile(f.c_str(), ""));
	EXPECT_TRUE(AppendTextToFile(f.c_str(), "two\n"));
	EXPECT_EQ(ReadBack(f), "onetwo\n");
	EXPECT_FALSE(AppendTextToFile((tmp / "missing/f").c_str(), "x"));
	EXPECT_FALSE(AppendTextToFile(tmp.Path().c_str(), "x"));
}

TEST(JoinPath3, AddsASeparatorOnlyWhereNeitherSideHasOne)
{
	struct Row { String first; const char* second; const char* third; String joined; };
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
	struct Row { const char* path; bool shortcut; };
	const Row rows[] = {
		{"/a/b.lnk", true}, {"b.lnk", true}, {".lnk", true},
		{"b.LNK", false}, {"x.Lnk", false}, {"b.lnk.txt", false},
		{"/dir.lnk/", false}, {"/dir.lnk/x", false}, {"/a.b/c", false}, {"", false},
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
	EXPECT_TRUE(MarkReadOnly(f.c_str(), false, true, true));
	EXPECT_EQ(WriteBits(f), mode_t(S_IWUSR));
	umask(mask);

	chmod(f.c_str(), 0666);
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
	for(mode_t mode : {mode_t(0444), mode_t(0644), mode_t(0464)}) {
		SCOPED_TRACE(mode);
		String from = tmp.Write("from");
		chmod(from.c_str(), mode);
		String to = tmp / "to";
		ASSERT_TRUE(MoveFileWithFlags(from.c_str(), to.c_str(), OVERRIDE_READONLY));
		EXPECT_FALSE(FileExists(from));
		EXPECT_EQ(WriteBits(to), mode & 0222);
		chmod(to.c_str(), 0644);
		FileDelete(to);
	}
}

TEST(MoveFileWithFlags, FailedMoveStillAppliesTheStateToAnExistingTarget)
{
	TempFolder tmp;
	String from = tmp.Write("from", "from");
	String to = tmp.Write("to", "to");
	chmod(from.c_str(), 0444);
	chmod(to.c_str(), 0644);
	EXPECT_FALSE(MoveFileWithFlags(from.c_str(), to.c_str(), OVERRIDE_READONLY));
	EXPECT_EQ(ReadBack(to), "to");
	EXPECT_EQ(WriteBits(from), mode_t(S_IWUSR)); // left cleared
	EXPECT_EQ(WriteBits(to), 0u);
}

TEST(DeleteFileWithFlags, OverrideReadOnlyDeletesAProtectedFile)
{
	TempFolder tmp;
	String f = tmp.Write("f");
	chmod(f.c_str(), 0444);
	if(!RunningAsRoot()) {
		EXPECT_FALSE(DeleteFileWithFlags(f.c_str(), 0));
		EXPECT_TRUE(FileExists(f));
	}
	EXPECT_TRUE(DeleteFileWithFlags(f.c_str(), OVERRIDE_READONLY | FOLLOW_SHORTCUTS));
	EXPECT_FALSE(FileExists(f));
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
	String trashed = AppendFileName(trash.Trash(), "files/doc.txt");
	ASSERT_TRUE(FileExists(trashed));
	EXPECT_EQ(WriteBits(trashed), 0u);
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
	struct Row { const char* name; bool plain, followed; };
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
	for(size_t size : {0, 1, 1023, 1024, 1025, 2048, 5000}) {
		SCOPED_TRACE(size);
		String data;
		for(size_t i = 0; i < size; i++)
			data += char(i % 251);
		String p = tmp.Write("f" + std::to_string(size), data);
		EXPECT_EQ(ReadWholeFile(p), data);
	}
	EXPECT_EQ(ReadWholeFile(tmp / "missing"), "");
}
