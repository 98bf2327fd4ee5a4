// What the writers of this folder do when a system call fails, and what ApplyToFolder
// and CopyFolder do while another thread swaps a folder of the target for a link.
//
// Fault loops fail each system call in turn (every n up to the number of calls the
// operation makes, for each kind of fault): the failure is reported, what the target
// held stays whole (each file has its old content or its new one, never a mix), and no
// temporary file is left.
#include "temp_folder_fixture.h"

#include <Talvex/Talvex/FileFlags.h>
#include <Talvex/Talvex/FolderCopy.h>

#include <framework/core/testing/SysFaults.h>
#include <testing/TrashHome.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

using namespace talvex;
using namespace talvex::testing;
using fw::testing::CountSysCalls;
using fw::testing::Fault;
using fw::testing::FaultName;
using fw::testing::SysCall;
using fw::testing::SysFault;
namespace fs = std::filesystem;

namespace {

const Fault kFaults[] = {Fault::Eio, Fault::Enospc, Fault::Eintr, Fault::Short};

// Every file below `folder` (relative path to content), links by their target text.
std::map<String, String> Contents(const String& folder)
{
	std::map<String, String> files;
	std::error_code ec;
	for(auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
	    it.increment(ec)) {
		String rel = fs::relative(it->path(), folder).string();
		if(it->is_symlink())
			files[rel] = "-> " + fs::read_symlink(it->path()).string();
		else if(it->is_regular_file()) {
			std::ifstream in(it->path(), std::ios::binary);
			files[rel] = String(std::istreambuf_iterator<char>(in), {});
		}
		else
			files[rel + "/"] = "";
	}
	return files;
}

// Names of temporary files left anywhere below `folder`.
std::vector<String> Temporaries(const String& folder)
{
	std::vector<String> left;
	for(const auto& [rel, content] : Contents(folder))
		if(fs::path(rel).filename().string().rfind(".talvex", 0) == 0)
			left.push_back(rel);
	return left;
}

// Each file of `after` holds what `before` or `wanted` has under its name.
void ExpectEachFileWhole(const std::map<String, String>& after, const std::map<String, String>& before,
                         const std::map<String, String>& wanted)
{
	for(const auto& [rel, content] : after) {
		auto b = before.find(rel), w = wanted.find(rel);
		bool old = b != before.end() && b->second == content, done = w != wanted.end() && w->second == content;
		EXPECT_TRUE(old || done) << rel << " holds " << content;
	}
}

class FaultTest : public TempFolderTest {
protected:
	// Runs `operation` once per system call it makes and fault kind, the n-th call
	// failing; `check` sees the result after each run, `reset` restores the start.
	void Loop(const std::function<void()>& reset, const std::function<bool()>& operation,
	          const std::function<void(bool ok, bool fired)>& check)
	{
		reset();
		const int calls = CountSysCalls([&] { operation(); });
		ASSERT_GT(calls, 0);
		for(Fault fault : kFaults)
			for(int n = 1; n <= calls; n++) {
				SCOPED_TRACE(String(FaultName(fault)) + " at call " + std::to_string(n));
				reset();
				bool ok, fired;
				{
					SysFault f(SysCall::Any, n, fault);
					ok = operation();
					fired = f.Fired();
				}
				check(ok, fired);
				if(::testing::Test::HasFailure())
					return;
			}
	}
};

TEST_F(FaultTest, SnapshotAndDiffSavesKeepTheOldFileOrWriteTheNewOne)
{
	FolderSnapshot snapshot(true, 0);
	snapshot.entries = {SnapshotEntry(false, "line\nfeed", "/sub", 5, Time(2009, 3, 7, 14, 5, 9), -1)};
	FolderDiff diff;
	diff.entries.resize(2);
	diff.entries[0].action = 'n';
	diff.entries[0].name = "a;b";
	diff.entries[1].action = 'd';
	struct Row {
		const char* what;
		String text;
		std::function<bool(const char*)> save;
	} rows[] = {
		{"snapshot", snapshot.ToText(), [&](const char* f) { return snapshot.Save(f); }},
		{"difference list", diff.ToText(), [&](const char* f) { return diff.Save(f); }},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		const String file = Path("saved.txt");
		Loop([&] { WriteFile("saved.txt", "the old content"); }, [&] { return row.save(file.c_str()); },
		     [&](bool ok, bool) {
				 EXPECT_EQ(ReadFile("saved.txt"), ok ? row.text : String("the old content"));
				 EXPECT_THAT(Temporaries(root), ::testing::IsEmpty());
			 });
	}
}

TEST_F(FaultTest, ApplyToFolderReportsTheFailureAndLeavesEveryFileWhole)
{
	auto reset = [&] {
		fs::remove_all(Path("to"));
		WriteFile("to/keep.txt", "keep");
		WriteFile("to/update.txt", "old content");
		WriteFile("to/gone.txt", "delete me");
		WriteFile("to/sub/deep.txt", "old deep");
		WriteFile("from/1", "new content, longer than the old");
		WriteFile("from/3", "new deep");
		WriteFile("from/4", "brand new");
	};
	reset();
	const auto before = Contents(Path("to"));
	auto wanted = before;
	wanted.erase("gone.txt");
	wanted["update.txt"] = "new content, longer than the old";
	wanted["sub/deep.txt"] = "new deep";
	wanted["made/"] = "";
	wanted["made/new.txt"] = "brand new";
	FolderDiff diff;
	diff.entries.resize(5);
	const struct {
		char action;
		bool folder;
		const char* relFolder;
		const char* name;
	} list[] = {{'d', false, "", "gone.txt"}, {'u', false, "", "update.txt"}, {'n', true, "", "made"}, {'u', false, "/sub", "deep.txt"}, {'n', false, "/made", "new.txt"}};
	for(int i = 0; i < 5; i++) {
		diff.entries[i].action = list[i].action;
		diff.entries[i].isFolder = list[i].folder;
		diff.entries[i].relFolder = list[i].relFolder;
		diff.entries[i].name = list[i].name;
	}
	Loop(
		reset, [&] { return diff.ApplyToFolder(Path("to"), Path("from"), 0); },
		[&](bool ok, bool fired) {
			auto after = Contents(Path("to"));
			if(ok)
				EXPECT_EQ(after, wanted);
			else {
				EXPECT_TRUE(fired);
				EXPECT_NE(diff.lastError, "");
				ExpectEachFileWhole(after, before, wanted);
			}
			EXPECT_THAT(Temporaries(Path("to")), ::testing::IsEmpty());
		});
}

TEST_F(FaultTest, AScanEitherListsEverythingOrReportsWhatItCouldNotRead)
{
	WriteFile("tree/a.txt", "alpha with a needle");
	WriteFile("tree/sub/b.txt", "bravo with a needle");
	WriteFile("tree/sub/deeper/c.txt", "charlie");
	WriteFile("tree/d.txt", "delta with a needle");
	for(bool useId : {false, true}) {
		SCOPED_TRACE(useId ? "checksums" : "text search");
		const String text = useId ? "" : "needle";
		FolderSnapshot full(useId, 0);
		ASSERT_TRUE(full.Scan(Path("tree"), "*", true, text));
		const int calls = CountSysCalls([&] { FolderSnapshot s(useId, 0); s.Scan(Path("tree"), "*", true, text); });
		for(Fault fault : kFaults)
			for(int n = 1; n <= calls; n++) {
				SCOPED_TRACE(String(FaultName(fault)) + " at call " + std::to_string(n));
				FolderSnapshot s(useId, 0);
				bool ok;
				{
					SysFault f(SysCall::Any, n, fault);
					ok = s.Scan(Path("tree"), "*", true, text);
				}
				EXPECT_EQ(ok, s.errors.empty());
				if(ok) {
					EXPECT_EQ(Listing(s), Listing(full));
					for(int k = 0; k < s.GetCount() && k < full.GetCount(); k++)
						EXPECT_EQ(s.GetEntry(k).id, full.GetEntry(k).id) << k;
				}
				if(::testing::Test::HasFailure())
					return;
			}
	}
}

TEST_F(TempFolderTest, NothingOutsideIsTouchedWhileAFolderIsSwappedForALink)
{
	// A second thread swaps to/sub for a link to a folder outside the target, again
	// and again, while the operation writes into to/sub (and the list deletes from it,
	// outright or into the recycle bin).
	// Whatever the interleaving, the outside folder keeps exactly what it had.
	WriteFile("outside/old0.txt", "outside");
	WriteFile("outside/old1.txt", "outside");
	const auto outside = Contents(Path("outside"));
	WriteFile("from/0", "new");
	WriteFile("src/sub/new.txt", "new");
	WriteFile("src/sub/old0.txt", "new");
	FolderDiff diff;
	diff.entries.resize(3);
	diff.entries[0].action = 'n';
	diff.entries[0].relFolder = "/sub";
	diff.entries[0].name = "new.txt";
	for(int k = 1; k < 3; k++) {
		diff.entries[k].action = 'd';
		diff.entries[k].relFolder = "/sub";
		diff.entries[k].name = "old" + std::to_string(k - 1) + ".txt";
	}
	// The recycle bin of the test's own, on the same file system as the folders.
	fw::testing::TempFolder trashFolder;
	fw::testing::TrashHome trash(trashFolder);
	const struct {
		const char* what;
		bool toTrash;
		std::function<void()> run;
	} rows[] = {
		{"ApplyToFolder", false, [&] { diff.ApplyToFolder(Path("to"), Path("from"), 0); }},
		{"ApplyToFolder to the recycle bin", true, [&] { diff.ApplyToFolder(Path("to"), Path("from"), TO_RECYCLE_BIN); }},
		{"CopyFolder", false, [&] { CopyFolder(Path("src").c_str(), Path("to").c_str()); }},
	};
	const auto count = [](const String& folder) {
		std::error_code ec;
		fs::directory_iterator it(folder, ec), end;
		return ec ? 0 : int(std::distance(it, end));
	};
	for(const auto& row : rows)
		for(int round = 0; round < 200; round++) {
			SCOPED_TRACE(String(row.what) + " round " + std::to_string(round));
			fs::remove_all(Path("to"));
			WriteFile("to/sub/old0.txt", "inside");
			WriteFile("to/sub/old1.txt", "inside");
			std::atomic<bool> stop{false};
			std::thread swapper([&] {
				const String sub = Path("to/sub"), away = Path("to/away");
				for(int swaps = 0; !stop && swaps < 10000; swaps++) {
					if(rename(sub.c_str(), away.c_str()) != 0)
						continue;
					symlink(Path("outside").c_str(), sub.c_str());
					std::this_thread::yield();
					unlink(sub.c_str());
					rename(away.c_str(), sub.c_str());
				}
			});
			const int trashedBefore = count(trash.Trash() + "/files");
			row.run();
			stop = true;
			swapper.join();
			ASSERT_EQ(Contents(Path("outside")), outside);
			// What the trash row deleted is in the trash, not lost: each of the two old
			// files is still in the folder (under either of its names) or went to the
			// trash; how many were deleted depends on the interleaving.
			if(row.toTrash) {
				int left = 0;
				for(const char* place : {"to/sub/", "to/away/"})
					for(const char* name : {"old0.txt", "old1.txt"})
						left += int(fs::exists(Path(String(place) + name)));
				ASSERT_EQ(left + count(trash.Trash() + "/files") - trashedBefore, 2);
			}
		}
}

} // namespace
