/*
 * Runs one synchronisation pass end to end and checks the outcome with external tools. Sync copies
 * "secondary" to "copy" only on the first pass, so later passes start from what the earlier ones
 * left. It then scans "master" and "copy", compares them, saves the list and loads it back into
 * `loaded`. Each new or updated file goes into "source" under its index in that list, and the
 * loaded list is applied to "copy". Differences and RsyncChanges return the tool's output, or a
 * message prefixed with the exit code when the tool fails.
 */
#include "sync_fixture.h"

#include <testing/Process.h>

#include <filesystem>
#include <sys/stat.h>

namespace talvex::testing {

using fw::testing::CommandResult;
using fw::testing::RunCommand;
namespace fs = std::filesystem;

bool TreeSyncTest::Sync(int flags)
{
	if(!fs::exists(Path("copy"))) {
		EXPECT_EQ(RunCommand({"cp", "-a", Path("secondary"), Path("copy")}).exitCode, 0);
	}
	FolderSnapshot m(false, 0), s(false, 0);
	// Load is skipped for an empty list, so clearing here lets the count check below expect zero
	// instead of seeing a previous pass.
	loaded.Clear();
	masterScanned = m.Scan(Path("master"), "*", true, "");
	masterErrors = m.errors;
	EXPECT_TRUE(s.Scan(Path("copy"), "*", true, "")) << (s.errors.empty() ? String() : s.errors[0]);
	diff.Compare(m, s, Path("master"), {}, {}, 0);
	EXPECT_TRUE(diff.Save(Path("list.txt").c_str()));
	if(diff.GetCount() > 0) {
		EXPECT_TRUE(loaded.Load(Path("list.txt").c_str()));
	}
	EXPECT_EQ(loaded.GetCount(), diff.GetCount());
	// Emptied each pass, so numbered files of an earlier list cannot be mistaken for this one's.
	fs::remove_all(Path("source"));
	MakeFolder("source");
	for(int i = 0; i < loaded.GetCount(); i++) {
		const DiffEntry& e = loaded.GetEntry(i);
		// Only new ('n') and updated ('u') files need content; folders and other actions get no
		// source file.
		if(e.isFolder || (e.action != 'n' && e.action != 'u'))
			continue;
		// The numbered file carries the master's times, as a copy made to be sent would.
		const String from = Path("master" + e.relFolder + "/" + e.name), to = Path("source/" + std::to_string(i));
		fs::copy_file(from, to);
		struct stat st;
		EXPECT_EQ(stat(from.c_str(), &st), 0);
		// utimensat takes access time first, then modification time.
		const timespec times[2] = {st.st_atim, st.st_mtim};
		EXPECT_EQ(utimensat(AT_FDCWD, to.c_str(), times, 0), 0);
	}
	return loaded.ApplyToFolder(Path("copy"), Path("source"), flags);
}

String TreeSyncTest::Differences()
{
	CommandResult diff = RunCommand({"diff", "-r", "--no-dereference", Path("master"), Path("copy")});
	return diff.exitCode == 0 ? diff.out : "diff -r failed (" + std::to_string(diff.exitCode) + "): " + diff.out;
}

String TreeSyncTest::RsyncChanges()
{
	CommandResult rsync =
		RunCommand({"rsync", "-ani", "--delete", "--omit-dir-times", Path("master") + "/", Path("copy") + "/"});
	return rsync.exitCode == 0 ? rsync.out : "rsync failed (" + std::to_string(rsync.exitCode) + "): " + rsync.out;
}

} // namespace talvex::testing
