// Synchronising real trees on a case-sensitive file system: names that differ only in
// letter case, names with control bytes, a master folder that cannot be read, and a file
// and a folder of the same name. Each case runs the whole road (scan, compare, save and
// load the list, apply it to a copy of the secondary made by cp -a) and checks the
// result against the master with diff -r and rsync.
#include "sync_fixture.h"

#include <testing/Process.h>
#include <framework/core/SysCalls.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/stat.h>

using namespace talvex;
using namespace talvex::testing;
using fw::testing::RunCommand;
using fw::testing::RunProgram;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Each case also checks that rsync's dry run finds nothing left to do.
class CaseSensitiveSyncTest : public TreeSyncTest {
protected:
	void ExpectConverged()
	{
		EXPECT_EQ(Differences(), "");
		EXPECT_EQ(RsyncChanges(), "");
	}
};

TEST_F(CaseSensitiveSyncTest, NamesThatDifferOnlyInLetterCaseAreTwoFiles)
{
	struct Row {
		const char* what;
		const char* upper;
		const char* lower;
	} rows[] = {
		{"ASCII", "Case", "case"},
		{"beyond ASCII", "\xC3\x84.txt", "\xC3\xA4.txt"}, // Ä.txt and ä.txt
		{"folders", "Dir/x", "dir/x"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root);
		WriteFile(String("master/A.txt"), "new");
		WriteFile(String("master/") + row.upper, "master upper", kBaseTime + 100);
		WriteFile(String("master/") + row.lower, "lower");
		WriteFile(String("secondary/") + row.upper, "older upper");
		WriteFile(String("secondary/") + row.lower, "lower");
		ASSERT_TRUE(Sync()) << loaded.lastError;
		// Each entry is paired with its exact twin: nothing is deleted.
		for(const DiffEntry& e : diff.entries)
			EXPECT_NE(e.action, 'd') << e.relFolder << "|" << e.name;
		ExpectConverged();
	}
}

TEST_F(CaseSensitiveSyncTest, CaseTwinsOnOneSideEachReachTheOther)
{
	// The master's "case" takes the secondary's "case"; "Case" has no exact twin and may
	// not take that one as well, so it is new, and so is "CASE".
	WriteFile("master/Case", "upper");
	WriteFile("master/case", "lower");
	WriteFile("master/CASE", "all upper");
	WriteFile("secondary/case", "lower");
	ASSERT_TRUE(Sync()) << loaded.lastError;
	EXPECT_THAT(Listing(diff), UnorderedElementsAre("n |Case", "n |CASE"));
	ExpectConverged();
}

// Inode numbers of what `ls -AiR` lists below a folder, by path.
std::map<String, String> Inodes(const String& folder)
{
	std::map<String, String> inodes;
	std::istringstream in(RunCommand({"ls", "-AiR", folder}).out);
	String section;
	for(String line; std::getline(in, line);) {
		if(!line.empty() && line.back() == ':')
			section = line.substr(0, line.size() - 1);
		std::istringstream fields(line);
		String inode, name;
		if(fields >> inode >> name && std::isdigit((unsigned char)inode[0]))
			inodes[section + "/" + name] = inode;
	}
	return inodes;
}

TEST_F(CaseSensitiveSyncTest, TheSecondaryTakesTheMastersSpellingOfEveryName)
{
	// The same content and times under names that differ only in letter case, in a
	// folder whose name differs too, beside real changes inside it.
	WriteFile("master/same.c", "same");
	WriteFile("master/Dir/Inner.txt", "same inside");
	WriteFile("master/Dir/Sub/deep.txt", "same deep");
	WriteFile("master/Dir/changed.txt", "the master's", kBaseTime + 100);
	WriteFile("master/Dir/new.txt", "new");
	WriteFile("secondary/SAME.C", "same");
	WriteFile("secondary/dir/inner.TXT", "same inside");
	WriteFile("secondary/dir/Sub/deep.txt", "same deep");
	WriteFile("secondary/dir/changed.txt", "older");
	WriteFile("secondary/dir/stale.txt", "goes");
	WriteFile("secondary/dir/Sub/stale.txt", "goes too");
	ASSERT_EQ(RunCommand({"cp", "-a", Path("secondary"), Path("copy")}).exitCode, 0);
	const std::map<String, String> before = Inodes(Path("copy"));

	ASSERT_TRUE(Sync()) << loaded.lastError;
	ExpectConverged();
	EXPECT_EQ(RunProgram({"ls", "-AR"}, Path("copy")).output, RunProgram({"ls", "-AR"}, Path("master")).output);
	// The folder was renamed, not made anew: what it held and was already equal stays
	// the same file.
	const std::map<String, String> after = Inodes(Path("copy"));
	EXPECT_EQ(after.at(Path("copy") + "/Dir"), before.at(Path("copy") + "/dir"));
	EXPECT_EQ(after.at(Path("copy") + "/Dir/Sub"), before.at(Path("copy") + "/dir/Sub"));
	EXPECT_EQ(after.at(Path("copy") + "/Dir/Sub/deep.txt"), before.at(Path("copy") + "/dir/Sub/deep.txt"));

	// Nothing is left to do.
	ASSERT_TRUE(Sync()) << loaded.lastError;
	EXPECT_THAT(diff.entries, IsEmpty());
}

TEST_F(CaseSensitiveSyncTest, AnUpdateWithSeveralCaseTwinsLeftTakesNoneOfThem)
{
	// The master's "C.txt" is paired with the secondary's other spelling; the apply
	// cannot tell that one from "c.txt", which the master holds as well, so it only
	// writes "C.txt". Which of the two the system lists first depends on the names:
	// several spellings are tried.
	for(const char* twin : {"c.TXT", "c.Txt", "C.TXT", "c.tXt"}) {
		SCOPED_TRACE(twin);
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root);
		WriteFile("master/c.txt", "the master's c.txt");
		WriteFile("master/C.txt", "the master's C.txt", kBaseTime + 100);
		WriteFile("secondary/c.txt", "the master's c.txt");
		WriteFile(String("secondary/") + twin, "older");
		ASSERT_TRUE(Sync()) << loaded.lastError;
		EXPECT_EQ(ReadFile("copy/c.txt"), "the master's c.txt");
		EXPECT_EQ(ReadFile("copy/C.txt"), "the master's C.txt");
		// The next pass deletes what is left over.
		ASSERT_TRUE(Sync()) << loaded.lastError;
		ExpectConverged();
	}
}

TEST_F(CaseSensitiveSyncTest, NamesWithControlBytesKeepTheirEntryCounts)
{
	const char* names[] = {"line\nfeed.txt", "carriage\rreturn", "tab\there", "bell\x07", "del\x7f",
	                       "\nleading line feed", "trailing line feed\n", "plain.txt"};
	for(const char* n : names) {
		WriteFile(String("master/") + n, String("content of ") + n, kBaseTime + 100);
		WriteFile(String("master/dir\nwith lf/") + n, "below");
	}
	WriteFile("secondary/plain.txt", "old");
	WriteFile("secondary/stale\nname", "remove me");
	FolderSnapshot m(false, 0);
	ASSERT_TRUE(m.Scan(Path("master"), "*", true, ""));
	ASSERT_TRUE(m.Save(Path("snap.txt").c_str()));
	FolderSnapshot back(false, 0);
	ASSERT_TRUE(back.Load(Path("snap.txt").c_str()));
	EXPECT_EQ(back.GetCount(), m.GetCount());
	EXPECT_EQ(Listing(back), Listing(m));

	ASSERT_TRUE(Sync()) << loaded.lastError;
	EXPECT_EQ(Listing(loaded), Listing(diff));
	ExpectConverged();
}

TEST_F(CaseSensitiveSyncTest, AFolderTheMasterScanCannotReadLosesNothingInTheSecondary)
{
	for(const char* n : {"a", "b", "c"}) {
		WriteFile(String("master/locked/") + n, n);
		WriteFile(String("secondary/locked/") + n, n);
	}
	WriteFile("master/readable.txt", "r");
	WriteFile("secondary/stale.txt", "goes");
	ASSERT_EQ(chmod(Path("master/locked").c_str(), 0), 0);
	WithoutPermissionOverride([&] {
		FolderSnapshot m(false, 0);
		EXPECT_FALSE(m.Scan(Path("master"), "*", true, ""));
		ASSERT_EQ(m.errors.size(), 1u);
		EXPECT_THAT(m.errors[0], ::testing::StartsWith(Path("master/locked") + ": "));
		EXPECT_THAT(m.errors[0], HasSubstr("Permission denied"));
		// The folder is listed; what is in it is unknown.
		EXPECT_THAT(Listing(m), ElementsAre("|readable.txt|f", "|locked|d"));
		// The snapshot keeps that knowledge through its text form.
		ASSERT_TRUE(m.Save(Path("m.txt").c_str()));
		FolderSnapshot back(false, 0), s(false, 0);
		ASSERT_TRUE(back.Load(Path("m.txt").c_str()));
		ASSERT_TRUE(s.Scan(Path("secondary"), "*", true, ""));
		FolderDiff d;
		d.Compare(back, s, Path("master"), {}, {}, 0);
		EXPECT_THAT(Listing(d), ElementsAre("n |readable.txt", "d |stale.txt"));
		ASSERT_TRUE(Sync()) << loaded.lastError;
	});
	EXPECT_FALSE(masterScanned);
	EXPECT_THAT(Listing(diff), ElementsAre("n |readable.txt", "d |stale.txt"));
	EXPECT_EQ(RunCommand({"ls", Path("copy"), Path("copy/locked")}).out,
	          Path("copy") + ":\nlocked\nreadable.txt\n\n" + Path("copy/locked") + ":\na\nb\nc\n");
}

// b.txt of the master cannot be described (EIO on its look) while the scan runs.
int FailTheLookAtB(int dirfd, const char* path, struct stat* st, int flags)
{
	if(std::strcmp(path, "b.txt") == 0) {
		errno = EIO;
		return -1;
	}
	return fw::RealSysCalls().fstatat(dirfd, path, st, flags);
}

TEST_F(CaseSensitiveSyncTest, AMasterFileThatCannotBeDescribedIsAProblemNotADeletion)
{
	WriteFile("master/a.txt", "a");
	WriteFile("master/sub/b.txt", "b");
	WriteFile("secondary/a.txt", "a");
	WriteFile("secondary/sub/b.txt", "b");
	WriteFile("secondary/sub/stale.txt", "goes");
	auto saved = fw::Sys().fstatat;
	fw::Sys().fstatat = FailTheLookAtB;
	FolderSnapshot m(false, 0);
	bool scanned = m.Scan(Path("master"), "*", true, "");
	fw::Sys().fstatat = saved;
	EXPECT_FALSE(scanned);
	EXPECT_THAT(m.errors, ElementsAre(::testing::StartsWith(Path("master/sub/b.txt") + ": Impossible to read file")));
	EXPECT_EQ(m.GetCount(), int(m.entries.size()));
	FolderSnapshot s(false, 0);
	ASSERT_TRUE(s.Scan(Path("secondary"), "*", true, ""));
	FolderDiff d;
	d.Compare(m, s, Path("master"), {}, {}, 0);
	EXPECT_THAT(Listing(d), ElementsAre("p /sub|b.txt", "d /sub|stale.txt"));
	MakeFolder("source");
	// The rest of the list is carried out; the skipped problem is reported after it.
	EXPECT_FALSE(d.ApplyToFolder(Path("secondary"), Path("source"), 0));
	EXPECT_EQ(d.lastError, "Not possible to create " + Path("secondary/sub/b.txt") +
	                           ". The master holds no regular file there");
	EXPECT_EQ(ReadFile("secondary/sub/b.txt"), "b");
	EXPECT_FALSE(std::filesystem::exists(Path("secondary/sub/stale.txt")));
}

TEST_F(CaseSensitiveSyncTest, AFileAndAFolderOfTheSameNameMakeRoomForEachOther)
{
	// The master has a folder where the secondary has a file, and the reverse.
	WriteFile("master/was-file/inner.txt", "in the new folder");
	WriteFile("master/was-folder", "now a file");
	WriteFile("secondary/was-file", "old file");
	WriteFile("secondary/was-folder/deep/old.txt", "old");
	ASSERT_TRUE(Sync()) << loaded.lastError;
	ExpectConverged();
}

} // namespace
