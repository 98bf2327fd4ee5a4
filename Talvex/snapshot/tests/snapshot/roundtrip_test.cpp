// The whole road of a synchronisation: scan both sides, compare, save and load the list,
// carry it out from a folder of numbered files, scan and compare again.
#include "temp_folder_fixture.h"

#include <filesystem>
#include <sys/stat.h>

using namespace talvex;
using namespace talvex::testing;

namespace {

class SyncTest : public TempFolderTest {
protected:
	long MTime(const String& rel)
	{
		struct stat st;
		EXPECT_EQ(stat(Path(rel).c_str(), &st), 0) << rel;
		return st.st_mtime;
	}
	void BuildTrees()
	{
		std::filesystem::remove_all(Path("secondary"));
		std::filesystem::remove_all(Path("source"));
		// Master: the reference.
		WriteFile("master/same.txt", "same");
		WriteFile("master/changed.txt", "new content", kBaseTime + 100);
		WriteFile("master/a;b \"odd\".txt", "odd name");
		WriteFile("master/docs/readme", "read me");
		WriteFile("master/docs/Case.TXT", "letter case");
		WriteFile("master/new/inner/deep.bin", String("\0\1\2\3", 4));
		MakeFolder("master/new/empty");
		// Secondary: behind the master; each changed copy is older, so no problem entries.
		WriteFile("secondary/same.txt", "same");
		WriteFile("secondary/changed.txt", "old", kBaseTime);
		WriteFile("secondary/docs/readme", "read me");
		WriteFile("secondary/docs/case.txt", "letter case");
		WriteFile("secondary/stale.txt", "remove me");
		WriteFile("secondary/gone/below/x.txt", "remove me too");
	}
};

TEST_F(SyncTest, ApplyingTheLoadedListLeavesNoDifferences)
{
	for(bool useId : {false, true}) {
		SCOPED_TRACE(useId ? "with checksums" : "by length and time");
		BuildTrees();
		FolderSnapshot master(useId, 0), secondary(useId, 0);
		ASSERT_TRUE(master.Scan(Path("master"), "*", true, ""));
		ASSERT_TRUE(secondary.Scan(Path("secondary"), "*", true, ""));
		FolderDiff diff;
		ASSERT_FALSE(diff.Compare(master, secondary, Path("master"), {}, {}, 0));
		ASSERT_TRUE(diff.Save(Path("list.txt").c_str()));

		FolderDiff loaded;
		ASSERT_TRUE(loaded.Load(Path("list.txt").c_str()));
		ASSERT_EQ(loaded.GetCount(), diff.GetCount());

		// The predicted secondary already holds the master's set of entries.
		FolderSnapshot predicted(useId, 0);
		ASSERT_TRUE(predicted.ApplyDiff(secondary, loaded));
		FolderDiff check;
		EXPECT_TRUE(check.Compare(master, predicted, "", {}, {}, 0)) << check.ToText();

		// The source folder holds the new content of entry i under the name i.
		for(int i = 0; i < loaded.GetCount(); i++) {
			const DiffEntry& e = loaded.GetEntry(i);
			ASSERT_NE(e.action, 'p');
			if(!e.isFolder && (e.action == 'n' || e.action == 'u')) {
				String rel = "master" + e.relFolder + "/" + e.name;
				WriteFile("source/" + std::to_string(i), ReadFile(rel), MTime(rel));
			}
		}
		ASSERT_TRUE(loaded.ApplyToFolder(Path("secondary"), Path("source"), 0)) << loaded.lastError;

		FolderSnapshot after(useId, 0);
		ASSERT_TRUE(after.Scan(Path("secondary"), "*", true, ""));
		FolderDiff again;
		EXPECT_TRUE(again.Compare(master, after, Path("master"), {}, {}, 0)) << again.ToText();
		EXPECT_EQ(after.GetTotalSize(), master.GetTotalSize());
		EXPECT_EQ(ReadFile("secondary/a;b \"odd\".txt"), "odd name");
		EXPECT_EQ(ReadFile("secondary/changed.txt"), "new content");
	}
}

} // namespace
