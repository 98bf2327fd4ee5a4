// Scanning a folder tree into a snapshot; checksums and folder sizes.
#include "temp_folder_fixture.h"

#include <framework/core/FileIo.h>
#include <framework/core/SysCalls.h>
#include <framework/core/testing/SysFaults.h>

#include <chrono>
#include <ctime>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace talvex;
using namespace talvex::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class ScanTest : public TempFolderTest {
protected:
	void SetUp() override
	{
		TempFolderTest::SetUp();
		WriteFile("data/a.txt", "alpha");
		WriteFile("data/b.log", "bravo!");
		WriteFile("data/sub/c.txt", "has a needle", kBaseTime + 60);
		SetTime("data/sub", kBaseTime - 60);
	}
};

TEST_F(ScanTest, PatternRecurseAndTextSelectFilesOnly)
{
	struct Row {
		const char* pattern;
		bool recurse;
		const char* text;
		std::vector<String> listing;
	} rows[] = {
		{"*.txt", true, "", {"|a.txt|f", "|sub|d", "/sub|c.txt|f"}},
		{"*.txt", false, "", {"|a.txt|f", "|sub|d"}},
		// The text selects files; the folder holding the match is listed anyway.
		{"*.txt", true, "needle", {"|sub|d", "/sub|c.txt|f"}},
		// Sub-folders are listed even when nothing in them matches.
		{"*.none", true, "", {"|sub|d"}},
		{"*", true, "", {"|a.txt|f", "|b.log|f", "|sub|d", "/sub|c.txt|f"}},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(String(row.pattern) + " " + row.text + (row.recurse ? " recurse" : ""));
		FolderSnapshot s(false, 0);
		EXPECT_TRUE(s.Scan(Path("data"), row.pattern, row.recurse, row.text));
		EXPECT_EQ(Listing(s), row.listing);
		EXPECT_EQ(s.GetCount(), int(row.listing.size()));
		EXPECT_EQ(s.basePath, Path("data"));
	}
}

TEST_F(ScanTest, EntriesCarryLengthTimeAndCounts)
{
	FolderSnapshot s(false, 0);
	ASSERT_TRUE(s.Scan(Path("data"), "*.*", true, ""));
	ASSERT_EQ(s.GetCount(), 4);
	EXPECT_EQ(s.fileCount, 3);
	EXPECT_EQ(s.folderCount, 1);
	EXPECT_EQ(s.GetTotalSize(), 5 + 6 + 12);

	const SnapshotEntry& a = s.GetEntry(0);
	EXPECT_EQ(a.length, 5);
	EXPECT_EQ(a.time, Time(2009, 3, 7, 14, 5, 9));
	EXPECT_EQ(a.id, 0);
	const SnapshotEntry& sub = s.GetEntry(2);
	EXPECT_TRUE(sub.isFolder);
	EXPECT_EQ(sub.length, 0);
	EXPECT_EQ(sub.time, Time(2009, 3, 7, 14, 4, 9));
	const SnapshotEntry& c = s.GetEntry(3);
	EXPECT_EQ(c.relFolder, "/sub");
	EXPECT_EQ(c.time, Time(2009, 3, 7, 14, 6, 9));
}

TEST_F(ScanTest, DeepTreeKeepsEachFolderBeforeItsContent)
{
	WriteFile("data/sub/deeper/d.txt", "d");
	WriteFile("data/sub2/e.txt", "e");
	FolderSnapshot s(false, 0);
	ASSERT_TRUE(s.Scan(Path("data"), "*.txt", true, ""));
	EXPECT_THAT(Listing(s), ElementsAre("|a.txt|f", "|sub|d", "/sub|c.txt|f", "/sub|deeper|d",
	                                    "/sub/deeper|d.txt|f", "|sub2|d", "/sub2|e.txt|f"));
}

TEST_F(ScanTest, TextSearchRestartsAfterAFailedPartialMatch)
{
	struct Row {
		String content, text;
		bool listed;
	} rows[] = {
		{"aab", "ab", true},
		{"aaab", "aab", true},
		{"abab", "abb", false},
		{"xx\x80\xff"
	     "yy",
	     "\x80\xff", true},
		{"needle", "Needle", false}, // case-sensitive
		{"ab", "abc", false},        // file shorter than the text
		// A match that straddles the boundary of the read buffer.
		{String(65534, 'x') + "needle" + String(10, 'y'), "needle", true},
		{String(65536 * 3, 'n') + "needl", "needle", false},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.text + " in " + row.content.substr(0, 20));
		WriteFile("search/f", row.content);
		FolderSnapshot s(false, 0);
		EXPECT_TRUE(s.Scan(Path("search"), "*", false, row.text));
		EXPECT_EQ(s.fileCount, row.listed ? 1 : 0);
	}
}

TEST_F(ScanTest, WriteTimesAreTheLocalTimesAlsoAcrossAZoneChange)
{
	// Files every 7 minutes and 13 seconds over four hours around a change of the zone's
	// offset: an hour (Berlin), half an hour (Lord Howe), and a zone that is 5:45 ahead.
	struct Row {
		const char* zone;
		long change; // a moment when the offset changes (or any, where it does not)
	} rows[] = {
		{"Europe/Berlin", 1616893200},       // 28 March 2021, 01:00 UTC
		{"Europe/Berlin", 1635642000},       // 31 October 2021, 01:00 UTC
		{"Australia/Lord_Howe", 1617465600}, // 3 April 2021, 15:00 UTC
		{"Asia/Kathmandu", 1616893200},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.zone);
		fw::testing::ScopedEnv zone("TZ", row.zone);
		tzset();
		std::filesystem::remove_all(Path("zone"));
		std::vector<long> times;
		for(long t = row.change - 2 * 3600; t < row.change + 2 * 3600; t += 433) {
			WriteFile("zone/" + std::to_string(times.size()), "", t);
			times.push_back(t);
		}
		FolderSnapshot s(false, 0);
		ASSERT_TRUE(s.Scan(Path("zone"), "*", false, ""));
		ASSERT_EQ(s.entries.size(), times.size());
		for(const SnapshotEntry& e : s.entries) {
			const time_t t = times[std::stoul(e.name)];
			std::tm local;
			ASSERT_TRUE(localtime_r(&t, &local));
			EXPECT_EQ(e.time, Time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
			                       local.tm_sec))
				<< "file " << e.name << " at " << t;
		}
	}
	tzset(); // back to the test's UTC
}

TEST_F(ScanTest, FileThatCannotBeOpenedForTheSearchIsReportedAndLeftOut)
{
	WriteFile("data/locked.txt", "needle");
	ASSERT_EQ(chmod(Path("data/locked.txt").c_str(), 0), 0);
	WithoutPermissionOverride([&] {
		FolderSnapshot s(false, 0);
		EXPECT_FALSE(s.Scan(Path("data"), "*.txt", true, "needle"));
		EXPECT_THAT(s.errors, ElementsAre(Path("data/locked.txt") + ": Impossible to open file"));
		EXPECT_THAT(Listing(s), ElementsAre("|sub|d", "/sub|c.txt|f"));

		// Without a text nothing is opened, and the file is an ordinary entry.
		EXPECT_TRUE(s.Scan(Path("data"), "*.txt", false, ""));
		EXPECT_THAT(s.errors, IsEmpty());
		EXPECT_THAT(Listing(s), ElementsAre("|a.txt|f", "|locked.txt|f", "|sub|d"));
	});
}

TEST_F(ScanTest, LinksAndSpecialFilesAreListedAsFilesThatCannotBeDescribed)
{
	// None of them is followed or opened, whether checksums are taken or a text is
	// searched (opening a pipe would wait for a writer): each is a file entry with the
	// length -1 and no time, which a comparison makes a problem, and no error.
	WriteFile("data/sub/target.txt", "needle in the target");
	ASSERT_EQ(symlink("sub/target.txt", Path("data/file-link.txt").c_str()), 0);
	ASSERT_EQ(symlink("sub", Path("data/folder-link.txt").c_str()), 0);
	ASSERT_EQ(symlink("nowhere", Path("data/dangling.txt").c_str()), 0);
	ASSERT_EQ(symlink("loop.txt", Path("data/loop.txt").c_str()), 0);
	ASSERT_EQ(mkfifo(Path("data/pipe.txt").c_str(), 0600), 0);
	const std::vector<String> special = {"dangling.txt", "file-link.txt", "folder-link.txt", "loop.txt", "pipe.txt"};
	for(bool useId : {false, true})
		for(const char* text : {"", "needle"}) {
			SCOPED_TRACE(String(useId ? "checksums" : "no checksums") + ", text '" + text + "'");
			FolderSnapshot s(useId, 0);
			EXPECT_TRUE(s.Scan(Path("data"), "*.txt", false, text));
			EXPECT_THAT(s.errors, IsEmpty());
			std::vector<String> listed;
			for(const SnapshotEntry& e : s.entries)
				if(!e.isFolder && e.length < 0) {
					listed.push_back(e.name);
					EXPECT_TRUE(e.time.IsNull()) << e.name;
					EXPECT_EQ(e.id, 0) << e.name;
				}
			EXPECT_EQ(listed, special);
			EXPECT_EQ(s.fileCount, int(special.size()) + (*text ? 0 : 1)); // a.txt holds no needle
			EXPECT_EQ(s.GetTotalSize(), *text ? 0 : 5);
		}
}

TEST_F(ScanTest, AFileThatFailsOnReadIsAnErrorOfTheScan)
{
	using fw::testing::Fault;
	using fw::testing::SysCall;
	using fw::testing::SysFault;
	// Only the content reads go through read(2): the first is that of a.txt.
	for(bool useId : {false, true}) {
		SCOPED_TRACE(useId ? "checksum" : "text search");
		FolderSnapshot s(useId, 0);
		bool ok;
		{
			SysFault fault(SysCall::Read, 1, Fault::Eio);
			ok = s.Scan(Path("data"), "*.txt", true, useId ? "" : "a");
			EXPECT_TRUE(fault.Fired());
		}
		EXPECT_FALSE(ok);
		EXPECT_THAT(s.errors, ElementsAre(Path("data/a.txt") + ": Impossible to read file. Input/output error"));
		if(useId) // listed, but with the id of a file that cannot be read
			EXPECT_THAT(Listing(s), ElementsAre("|a.txt|f", "|sub|d", "/sub|c.txt|f"));
		else // whether it holds the text is unknown: left out
			EXPECT_THAT(Listing(s), ElementsAre("|sub|d", "/sub|c.txt|f"));
		if(useId) {
			EXPECT_EQ(s.GetEntry(0).id, -1);
		}
	}
}

// a.txt becomes a named pipe right after the scan has looked at it; the swap is made
// inside the look, so that the race is met in every run.
bool swapped = false;

int StatThenSwapForPipe(int dirfd, const char* path, struct stat* st, int flags)
{
	int result = fw::RealSysCalls().fstatat(dirfd, path, st, flags);
	if(!swapped && std::strcmp(path, "a.txt") == 0) {
		swapped = true;
		unlinkat(dirfd, path, 0);
		mkfifoat(dirfd, path, 0600);
	}
	return result;
}

TEST_F(ScanTest, FileSwappedForANamedPipeAfterTheLookIsNeverWaitedOn)
{
	for(const char* text : {"", "alpha"}) {
		SCOPED_TRACE(*text ? "text search" : "checksum");
		WriteFile("data/a.txt", "alpha");
		FolderSnapshot s(true, 0);
		auto saved = fw::Sys().fstatat;
		swapped = false;
		fw::Sys().fstatat = StatThenSwapForPipe;
		std::future<bool> scanned =
			std::async(std::launch::async, [&] { return s.Scan(Path("data"), "a.txt", false, text); });
		if(scanned.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
			fw::Fd writer(open(Path("data/a.txt").c_str(), O_WRONLY)); // ends the wait
			ADD_FAILURE() << "the scan waited on a named pipe";
		}
		EXPECT_FALSE(scanned.get());
		fw::Sys().fstatat = saved;
		ASSERT_EQ(s.errors.size(), 1u);
		EXPECT_EQ(s.errors[0].substr(0, Path("data/a.txt: Impossible to open file").size()),
		          Path("data/a.txt: Impossible to open file"));
		unlink(Path("data/a.txt").c_str());
	}
}

TEST_F(ScanTest, MissingFolderGivesAnEmptySnapshot)
{
	FolderSnapshot s(true, 0);
	s.Scan(Path("data"), "*", true, ""); // something to clear
	EXPECT_TRUE(s.Scan(Path("missing"), "*", true, "needle"));
	EXPECT_THAT(s.entries, IsEmpty());
	EXPECT_EQ(s.GetCount(), 0);
	EXPECT_EQ(s.GetTotalSize(), 0);
	EXPECT_EQ(FolderSize(Path("missing")), 0);
}

TEST_F(ScanTest, SymbolicLinkToAFolderIsNotEntered)
{
	// A link back up the tree would otherwise make the scan endless.
	ASSERT_EQ(symlink(Path("data").c_str(), Path("data/sub/loop").c_str()), 0);
	FolderSnapshot s(false, 0);
	ASSERT_TRUE(s.Scan(Path("data"), "*", true, ""));
	EXPECT_THAT(Listing(s), ElementsAre("|a.txt|f", "|b.log|f", "|sub|d", "/sub|c.txt|f", "/sub|loop|f"));
}

TEST_F(TempFolderTest, FileIdIsTheWrappedWeightedByteSum)
{
	struct Row {
		const char* name;
		String content;
		int64 id; // as the scan records it with useId
	} rows[] = {
		{"empty", "", 0}, // not computed
		{"one", "z", -1}, // the first byte has weight 0
		{"abc", "abc", 295},
		{"high", "\xff\xff", -1 + 255},
	};
	for(const Row& row : rows)
		WriteFile(String("ids/") + row.name, row.content);
	FolderSnapshot with(true, 0), without(false, 0);
	ASSERT_TRUE(with.Scan(Path("ids"), "*", false, ""));
	ASSERT_TRUE(without.Scan(Path("ids"), "*", false, ""));
	for(const Row& row : rows) {
		SCOPED_TRACE(row.name);
		int k = with.Find("", row.name, false);
		ASSERT_GE(k, 0);
		EXPECT_EQ(with.GetEntry(k).id, row.id);
		EXPECT_EQ(without.GetEntry(without.Find("", row.name, false)).id, 0);
	}
	EXPECT_EQ(FolderSnapshot::GetFileId(Path("ids/missing")), -1);
	EXPECT_EQ(FolderSnapshot::GetFileId(Path("ids/abc")), 295);
}

TEST_F(TempFolderTest, FileIdWrapsProductsBeyondThirtyTwoBits)
{
	// 255 * i leaves the signed 32-bit range after about 8.4 million bytes.
	const int n = 9'000'000;
	WriteFile("big", String(n, '\xff'));
	int64 expected = -1;
	for(std::int64_t i = 0; i < n; i++) {
		std::int64_t p = (255 * i) % 4294967296LL;
		expected += p >= 2147483648LL ? p - 4294967296LL : p;
	}
	EXPECT_EQ(FolderSnapshot::GetFileId(Path("big")), expected);
}

TEST_F(ScanTest, ShortcutToTheFolderIsFollowedOnlyWithTheFlag)
{
	ASSERT_EQ(symlink(Path("data").c_str(), Path("data.lnk").c_str()), 0);
	FolderSnapshot follow(false, 2);
	EXPECT_TRUE(follow.Scan(Path("data.lnk"), "*.txt", true, ""));
	EXPECT_EQ(follow.basePath, Path("data"));
	EXPECT_THAT(Listing(follow), ElementsAre("|a.txt|f", "|sub|d", "/sub|c.txt|f"));

	FolderSnapshot plain(false, 0);
	EXPECT_TRUE(plain.Scan(Path("data.lnk"), "*.txt", true, ""));
	EXPECT_EQ(plain.basePath, Path("data.lnk"));
	EXPECT_THAT(plain.entries, IsEmpty());

	// A ".lnk" that is no link has no target: the scan lists nothing (and in particular
	// not the current folder, which an empty path would name).
	WriteFile("plain.lnk", "not a link");
	EXPECT_TRUE(follow.Scan(Path("plain.lnk"), "*", true, ""));
	EXPECT_EQ(follow.basePath, "");
	EXPECT_THAT(follow.entries, IsEmpty());
}

TEST_F(ScanTest, SizesOfFilesFoldersAndNothing)
{
	EXPECT_EQ(FileOrFolderSize(Path("data/b.log")), 6);
	EXPECT_EQ(FileOrFolderSize(Path("data")), 5 + 6 + 12);
	EXPECT_EQ(FileOrFolderSize(Path("data/sub")), 12);
	EXPECT_EQ(FileOrFolderSize(Path("nothing")), 0);
	WriteFile("data/README", "1234"); // "*.*" also matches a name without a dot
	EXPECT_EQ(FolderSize(Path("data")), 5 + 6 + 12 + 4);
}

TEST(SnapshotRelativeFolder, IsTheRestAfterTheBasePath)
{
	struct Row {
		const char* base;
		const char* folder;
		const char* relative;
	} rows[] = {
		{"/data", "/data", ""},
		{"/data", "/data/sub", "/sub"},
		{"/data/", "/data/sub", "sub"},
		{"/data", "/other/sub", ""},
		{"/data", "/Data/sub", ""}, // case-sensitive
		{"/data/sub", "/data", ""},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(String(row.base) + " " + row.folder);
		FolderSnapshot s(false, 0);
		s.basePath = row.base;
		EXPECT_EQ(s.GetRelativeFolder(row.folder), row.relative);
	}
}

TEST_F(ScanTest, ClearKeepsSettingsAndLastError)
{
	FolderSnapshot s(true, 2);
	s.SetError("kept");
	ASSERT_TRUE(s.Scan(Path("data"), "*", true, ""));
	s.Clear();
	EXPECT_THAT(s.entries, IsEmpty());
	EXPECT_EQ(s.GetCount(), 0);
	EXPECT_EQ(s.GetTotalSize(), 0);
	EXPECT_EQ(s.basePath, "");
	EXPECT_TRUE(s.useId);
	EXPECT_EQ(s.flags, 2);
	EXPECT_EQ(s.lastError, "kept");
}

TEST(SnapshotEntryDefaults, AreEmptyAndZero)
{
	SnapshotEntry e;
	EXPECT_FALSE(e.isFolder);
	EXPECT_EQ(e.length, 0);
	EXPECT_EQ(e.id, 0);
	EXPECT_EQ(e.time, Time());
	DiffEntry d;
	EXPECT_EQ(d.action, 0);
	EXPECT_FALSE(d.isFolder);
	EXPECT_EQ(d.idMaster | d.idSecondary | d.lengthMaster | d.lengthSecondary, 0u);
	EXPECT_EQ(d.timeMaster, Time());
}

} // namespace
