// Synchronising trees that hold symbolic links, named pipes, sockets and devices,
// case twins on one side only, and folders deeper than PATH_MAX. Each case runs the
// whole road and checks the result with diff -r --no-dereference and rsync's dry run
// (or, past PATH_MAX where neither tool goes, with a rescan and a compare by checksum).
#include "sync_fixture.h"

#include <framework/core/FileIo.h>
#include <framework/core/FolderAt.h>
#include <testing/Process.h>

#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace talvex;
using namespace talvex::testing;
using fw::testing::RunCommand;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
namespace fs = std::filesystem;

namespace {

// The lines of a text that name none of `names`.
std::vector<String> LinesNamingNoneOf(const String& text, const std::vector<String>& names)
{
	std::vector<String> left;
	std::istringstream in(text);
	for(String line; std::getline(in, line);) {
		bool named = false;
		for(const String& n : names)
			named = named || line.find(n) != String::npos;
		if(!named)
			left.push_back(line);
	}
	return left;
}

// What `ls -lAR` shows of a folder: names, kinds, link targets and sizes.
String Outline(const String& folder)
{
	return RunCommand({"ls", "-lAR", "--time-style=+", folder}).out;
}

bool MakeSocket(const String& path)
{
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	if(fd < 0 || path.size() >= sizeof address.sun_path)
		return false;
	path.copy(address.sun_path, path.size());
	bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
	close(fd);
	return bound;
}

using LinksSyncTest = TreeSyncTest;

TEST_F(LinksSyncTest, WhatTheMasterHoldsBesideFilesAndFoldersIsReportedAndTheRestIsCarriedOut)
{
	WriteFile("master/real/target.txt", "target");
	WriteFile("master/new.txt", "new");
	WriteFile("master/same.txt", "same");
	WriteFile("secondary/real/target.txt", "target");
	WriteFile("secondary/same.txt", "same");
	WriteFile("secondary/stale.txt", "goes");
	// The secondary's file of a name that the master holds as a link stays as it is.
	WriteFile("secondary/file-link", "a file of the secondary");
	std::vector<String> odd = {"file-link", "folder-link", "dangling", "loop", "pipe", "socket"};
	ASSERT_EQ(symlink("real/target.txt", Path("master/file-link").c_str()), 0);
	ASSERT_EQ(symlink("real", Path("master/folder-link").c_str()), 0);
	ASSERT_EQ(symlink("nowhere", Path("master/dangling").c_str()), 0);
	ASSERT_EQ(symlink("loop", Path("master/loop").c_str()), 0);
	ASSERT_EQ(mkfifo(Path("master/pipe").c_str(), 0600), 0);
	ASSERT_TRUE(MakeSocket(Path("master/socket")));
	if(mknod(Path("master/device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) // as root only
		odd.push_back("device");

	EXPECT_FALSE(Sync());
	EXPECT_TRUE(masterScanned); // none of them is an error of the scan
	for(const String& n : odd)
		EXPECT_THAT(Listing(diff), Contains("p |" + n));
	EXPECT_THAT(Listing(diff), Contains("n |new.txt"));
	EXPECT_THAT(Listing(diff), Contains("d |stale.txt"));
	EXPECT_THAT(loaded.lastError, StartsWith("Not possible to create " + Path("copy/")));
	EXPECT_THAT(loaded.lastError,
	            HasSubstr(". The master holds no regular file there (" + std::to_string(odd.size() - 1) +
	                      " more entries skipped)"));

	// Everything else was carried out; nothing of the odd entries was copied or followed.
	EXPECT_EQ(ReadFile("copy/new.txt"), "new");
	EXPECT_FALSE(fs::exists(Path("copy/stale.txt")));
	EXPECT_EQ(ReadFile("copy/file-link"), "a file of the secondary");
	EXPECT_EQ(ReadFile("copy/real/target.txt"), "target");
	for(const String& n : odd) {
		if(n != "file-link") {
			EXPECT_FALSE(fs::exists(fs::symlink_status(Path("copy/" + n)))) << n;
		}
	}
	// The tools find only the odd entries still to do.
	EXPECT_THAT(LinesNamingNoneOf(RsyncChanges(), odd), IsEmpty());
	const String differences = Differences();
	EXPECT_NE(differences, "");
	EXPECT_THAT(LinesNamingNoneOf(differences, odd), IsEmpty());

	// A second pass finds the same problems and nothing else: no entry comes back.
	EXPECT_FALSE(Sync());
	EXPECT_EQ(diff.GetCount(), int(odd.size()));
	for(const DiffEntry& e : diff.entries)
		EXPECT_EQ(e.action, 'p') << e.name;
}

TEST_F(LinksSyncTest, LinksOfTheSecondaryAreRemovedOrReplacedNeverFollowed)
{
	struct Row {
		const char* what;
		std::vector<std::pair<const char*, const char*>> masterFiles;
		const char* link;   // in the secondary
		const char* target; // below "outside"
	} rows[] = {
		{"a link to a folder that only the secondary holds", {{"kept.txt", "k"}}, "only-here", "folder"},
		{"a link to a file that only the secondary holds", {{"kept.txt", "k"}}, "only-here", "folder/file.txt"},
		{"a dangling link that only the secondary holds", {{"kept.txt", "k"}}, "only-here", "nothing"},
		{"a master folder where the secondary links to a folder", {{"dir/a.txt", "in the new folder"}}, "dir", "folder"},
		{"a master file where the secondary links to a file", {{"f.txt", "master's"}}, "f.txt", "folder/file.txt"},
		{"a master file where the secondary links to a folder", {{"f.txt", "master's"}}, "f.txt", "folder"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		fs::remove_all(root);
		fs::create_directories(root);
		WriteFile("outside/folder/file.txt", "outside");
		const String outside = Outline(Path("outside"));
		for(const auto& [name, content] : row.masterFiles)
			WriteFile(String("master/") + name, content);
		MakeFolder("secondary");
		ASSERT_EQ(symlink(Path(String("outside/") + row.target).c_str(), Path(String("secondary/") + row.link).c_str()),
		          0);
		EXPECT_TRUE(Sync()) << loaded.lastError;
		EXPECT_EQ(Differences(), "");
		EXPECT_EQ(RsyncChanges(), "");
		EXPECT_EQ(Outline(Path("outside")), outside);
		EXPECT_EQ(ReadFile("outside/folder/file.txt"), "outside");
	}
}

TEST_F(LinksSyncTest, APipeSocketOrDeviceOfTheSecondaryGivesWayToTheMastersFileOrFolder)
{
	enum Kind {
		Pipe,
		Socket,
		Device
	};
	auto make = [&](Kind kind, const String& path) {
		switch(kind) {
		case Pipe: return mkfifo(path.c_str(), 0600) == 0;
		case Socket: return MakeSocket(path);
		case Device: return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; // as root only
		}
		return false;
	};
	struct Row {
		const char* what;
		Kind kind;
		bool masterFolder; // else a regular file of the same name
	} rows[] = {
		{"a pipe where the master has a file", Pipe, false},
		{"a socket where the master has a file", Socket, false},
		{"a device where the master has a file", Device, false},
		{"a pipe where the master has a folder", Pipe, true},
		{"a socket where the master has a folder", Socket, true},
		{"a device where the master has a folder", Device, true},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		fs::remove_all(root);
		fs::create_directories(root);
		// Entries before and after the special one in the list, which must be carried out.
		WriteFile("master/a-new.txt", "before");
		WriteFile("master/z-new.txt", "after");
		WriteFile("secondary/z-stale.txt", "goes");
		if(row.masterFolder)
			WriteFile("master/odd/inside.txt", "in the folder");
		else
			WriteFile("master/odd", "the master's file");
		if(!make(row.kind, Path("secondary/odd"))) {
			ASSERT_EQ(row.kind, Device) << "cannot make " << row.what;
			continue;
		}
		// A pipe opened for writing with no reader would stall the test: it must not be.
		EXPECT_TRUE(Sync()) << loaded.lastError;
		EXPECT_EQ(Differences(), "");
		EXPECT_EQ(RsyncChanges(), "");
	}
}

TEST_F(TreeSyncTest, AnUpdateOfACaseMatchedPairReplacesTheSecondarysFile)
{
	struct Row {
		const char* what;
		std::vector<const char*> secondary;
	} rows[] = {
		{"one twin", {"C.txt"}},
		// One is paired, the other deleted, whichever the pairing took.
		{"two twins", {"C.txt", "c.TXT"}},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		fs::remove_all(root);
		fs::create_directories(root);
		WriteFile("master/c.txt", "the master's content", kBaseTime + 100);
		for(const char* n : row.secondary)
			WriteFile(String("secondary/") + n, "older");
		EXPECT_TRUE(Sync()) << loaded.lastError;
		EXPECT_EQ(RunCommand({"ls", "-A", Path("copy")}).out, "c.txt\n");
		EXPECT_EQ(ReadFile("copy/c.txt"), "the master's content");
		EXPECT_EQ(Differences(), "");
		EXPECT_EQ(RsyncChanges(), "");
	}
}

// A chain of `levels` folders of 200-byte names below `top`, made by descriptors (the
// path passes PATH_MAX); the relative folder of the innermost, as a snapshot writes it.
String MakeDeepChain(const String& top, int levels)
{
	String rel;
	int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
	for(int i = 0; i < levels && fd >= 0; i++) {
		String name = "level" + std::to_string(i) + String(195 - std::to_string(i).size(), 'x');
		mkdirat(fd, name.c_str(), 0777);
		int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
		close(fd);
		fd = next;
		rel += "/" + name;
	}
	EXPECT_GE(fd, 0);
	close(fd);
	return rel;
}

void WriteAt(const String& top, const String& rel, const String& name, const String& data, long mtime)
{
	fw::Fd base(open(top.c_str(), O_RDONLY | O_DIRECTORY));
	fw::Fd dir(fw::OpenFolderBeneath(base.Get(), rel.substr(1)));
	ASSERT_TRUE(dir);
	fw::Fd out(openat(dir.Get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
	ASSERT_TRUE(out);
	ASSERT_TRUE(fw::WriteFull(out.Get(), data.data(), data.size()));
	const timespec times[2] = {{mtime, 0}, {mtime, 0}};
	ASSERT_EQ(futimens(out.Get(), times), 0);
}

TEST_F(TreeSyncTest, EntryFoldersPastPathMaxAreSynchronised)
{
	MakeFolder("master");
	MakeFolder("secondary");
	const String deep = MakeDeepChain(Path("master"), 22);
	ASSERT_EQ(MakeDeepChain(Path("secondary"), 22), deep);
	ASSERT_GT(Path("master").size() + deep.size(), size_t(4096));
	WriteAt(Path("master"), deep, "new.txt", "new", kBaseTime);
	WriteAt(Path("master"), deep, "changed.txt", "the master's", kBaseTime + 100);
	WriteAt(Path("secondary"), deep, "changed.txt", "older", kBaseTime);
	WriteAt(Path("secondary"), deep, "stale.txt", "goes", kBaseTime);
	// The numbered files are written beside the road: the master's paths are too long
	// for the path-based copy of the fixture.
	FolderSnapshot m(true, 0), s(true, 0);
	ASSERT_TRUE(m.Scan(Path("master"), "*", true, ""));
	ASSERT_TRUE(s.Scan(Path("secondary"), "*", true, ""));
	ASSERT_FALSE(diff.Compare(m, s, Path("master"), {}, {}, 0));
	MakeFolder("source");
	for(int i = 0; i < diff.GetCount(); i++)
		if(diff.GetEntry(i).name == "new.txt" || diff.GetEntry(i).name == "changed.txt")
			WriteFile("source/" + std::to_string(i), diff.GetEntry(i).name == "new.txt" ? "new" : "the master's");
	ASSERT_TRUE(diff.ApplyToFolder(Path("secondary"), Path("source"), 0)) << diff.lastError;

	FolderSnapshot after(true, 0);
	ASSERT_TRUE(after.Scan(Path("secondary"), "*", true, ""));
	FolderDiff left;
	EXPECT_TRUE(left.Compare(m, after, Path("master"), {}, {}, 0)) << ::testing::PrintToString(Listing(left));
}

} // namespace
