// Comparing two snapshots into a difference list.
#include "temp_folder_fixture.h"

#include <framework/core/Path.h>
#include <framework/core/PatternMatch.h>
#include <framework/core/Text.h>

#include <functional>
#include <iterator>
#include <map>
#include <random>

using namespace talvex;
using namespace talvex::testing;
using namespace fw;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const Time kNoon(2009, 3, 7, 12, 0, 0);

SnapshotEntry File(const char* folder, const char* name, int64 length, Time time, int64 id = 0)
{
	return SnapshotEntry(false, name, folder, length, time, id);
}
SnapshotEntry Folder(const char* folder, const char* name, Time time = kNoon)
{
	return SnapshotEntry(true, name, folder, 0, time, 0);
}

FolderSnapshot Snapshot(std::vector<SnapshotEntry> entries, bool useId = false)
{
	FolderSnapshot s(useId, 0);
	for(const SnapshotEntry& e : entries)
		(e.isFolder ? s.folderCount : s.fileCount)++;
	s.entries = std::move(entries);
	return s;
}

bool Compare(FolderDiff& d, const FolderSnapshot& m, const FolderSnapshot& s, int tolerance = 2,
             std::vector<String> folders = {}, std::vector<String> files = {})
{
	return d.Compare(m, s, "/base", folders, files, tolerance);
}

TEST(FolderCompare, SameFilesWithinTheToleranceGiveNoDifference)
{
	FolderDiff d;
	EXPECT_TRUE(Compare(d, Snapshot({Folder("", "sub"), File("/sub", "a", 5, kNoon)}),
	                    Snapshot({Folder("", "sub", kNoon + 99), File("/sub", "a", 5, kNoon + 2)})));
	EXPECT_THAT(d.entries, IsEmpty());
}

TEST(FolderCompare, LengthTimeAndToleranceDecideUpdateOrProblem)
{
	struct Row {
		const char* what;
		int64 secondaryLength;
		int secondsLater; // of the master copy
		int tolerance;
		char action; // 0: the same
	} rows[] = {
		{"exactly the tolerance", 5, 3, 3, 0},
		{"one second more, master newer", 5, 4, 3, 'u'},
		{"one second more, master older", 5, -4, 3, 'p'},
		{"same time, other length", 6, 0, 3, 'p'},
		{"newer and other length", 6, 1, 3, 'u'},
		{"negative tolerance", 5, 0, -1, 'p'},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		FolderSnapshot m = Snapshot({File("", "f", 5, kNoon + row.secondsLater, 11)});
		FolderSnapshot s = Snapshot({File("", "f", row.secondaryLength, kNoon, 22)});
		FolderDiff d;
		EXPECT_EQ(Compare(d, m, s, row.tolerance), row.action == 0);
		if(row.action == 0) {
			EXPECT_THAT(d.entries, IsEmpty());
			continue;
		}
		ASSERT_EQ(d.GetCount(), 1);
		const DiffEntry& e = d.GetEntry(0);
		EXPECT_EQ(e.action, row.action);
		EXPECT_EQ(e.name, "f");
		EXPECT_EQ(e.idMaster, 11u);
		EXPECT_EQ(e.idSecondary, 22u);
		EXPECT_EQ(e.timeMaster, kNoon + row.secondsLater);
		EXPECT_EQ(e.timeSecondary, kNoon);
		EXPECT_EQ(e.lengthMaster, 5u);
		EXPECT_EQ(e.lengthSecondary, uint64(row.secondaryLength));
	}
}

TEST(FolderCompare, ChecksumsDecideOnlyWhenBothSidesHaveThem)
{
	FolderSnapshot m = Snapshot({File("", "f", 5, kNoon + 100, 42)}, true);
	FolderSnapshot same = Snapshot({File("", "f", 9, kNoon, 42)}, true);
	FolderSnapshot other = Snapshot({File("", "f", 5, kNoon + 100, 43)}, true);
	FolderSnapshot noIds = Snapshot({File("", "f", 9, kNoon, 42)}, false);
	FolderDiff d;
	EXPECT_TRUE(Compare(d, m, same));
	EXPECT_FALSE(Compare(d, m, other));
	EXPECT_THAT(Listing(d), ElementsAre("p |f"));
	EXPECT_FALSE(Compare(d, m, noIds));
	EXPECT_THAT(Listing(d), ElementsAre("u |f"));
}

TEST(FolderCompare, AFileThatIsNotARegularOneIsAProblemInTheMasterAndReplacedInTheSecondary)
{
	// The length -1 marks a link, a special file or a file that could not be described.
	const SnapshotEntry odd = File("", "f", -1, Time()), file = File("", "f", 5, kNoon);
	struct Row {
		const char* what;
		std::vector<SnapshotEntry> master, secondary;
		const char* listing;
	} rows[] = {
		{"only the master holds it", {odd, File("", "g", 1, kNoon)}, {File("", "g", 1, kNoon)}, "p |f"},
		{"the secondary holds a file", {odd}, {File("", "f", 5, kNoon)}, "p |f"},
		{"both hold one", {odd}, {odd}, "p |f"},
		{"checksums on both sides", {odd}, {odd}, "p |f"},
		// An empty file's checksum is 0, as is that of what the scan could not describe.
		{"checksums on both sides, the master's file empty", {File("", "f", 0, kNoon)}, {odd}, "u |f"},
		{"the master holds a file", {file}, {odd}, "u |f"},
		{"only the secondary holds it", {File("", "g", 1, kNoon)}, {File("", "g", 1, kNoon), odd}, "d |f"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		const bool ids = String(row.what).find("checksums") != String::npos;
		FolderDiff d;
		EXPECT_FALSE(Compare(d, Snapshot(row.master, ids), Snapshot(row.secondary, ids)));
		EXPECT_THAT(Listing(d), ElementsAre(row.listing));
	}
}

TEST(FolderCompare, NewAndDeletedEntriesInMasterThenSecondaryOrder)
{
	FolderSnapshot m = Snapshot({File("", "keep", 1, kNoon), Folder("", "new"), File("/new", "x", 3, kNoon, -1),
	                             File("", "changed", 2, kNoon + 10)});
	FolderSnapshot s = Snapshot({File("", "changed", 1, kNoon), Folder("", "old"), File("/old", "y", 4, kNoon),
	                             File("", "KEEP", 1, kNoon), Folder("", "x")});
	FolderDiff d;
	EXPECT_FALSE(Compare(d, m, s));
	// A file and a folder of the same name do not match; names that differ only in
	// letter case do, and the secondary's takes the master's spelling.
	EXPECT_THAT(Listing(d),
	            ElementsAre("u |keep", "n |new/", "n /new|x", "u |changed", "d |old/", "d /old|y", "d |x/"));

	const DiffEntry& n = d.GetEntry(2);
	EXPECT_EQ(n.idMaster, 18446744073709551615u); // -1 carried over bit for bit
	EXPECT_EQ(n.lengthMaster, 3u);
	EXPECT_EQ(n.timeMaster, kNoon);
	EXPECT_EQ(n.idSecondary, 0u);
	EXPECT_EQ(n.lengthSecondary, 0u);
	EXPECT_EQ(n.timeSecondary, Time());
	const DiffEntry& del = d.GetEntry(5);
	EXPECT_EQ(del.relFolder, "/old");
	EXPECT_EQ(del.lengthSecondary, 4u);
	EXPECT_EQ(del.timeSecondary, kNoon);
	EXPECT_EQ(del.lengthMaster, 0u);
	EXPECT_EQ(del.timeMaster, Time());
}

TEST(FolderCompare, AnEmptySideReplacesTheListLikeAnyOther)
{
	const SnapshotEntry pipe = File("", "pipe", -1, Time());
	struct Row {
		const char* what;
		std::vector<SnapshotEntry> master, secondary;
		bool same;
		std::vector<String> listing;
	} rows[] = {
		// The first synchronisation into an empty folder: everything not excluded is new,
		// what cannot be copied a problem.
		{"an empty secondary",
	     {Folder("", "sub"), File("/sub", "a", 1, kNoon), File("", "b.tmp", 1, kNoon), Folder("", "skip"),
	      File("/skip", "c", 1, kNoon), pipe},
	     {},
	     false,
	     {"n |sub/", "n /sub|a", "p |pipe"}},
		// An empty master (a master folder that is missing, say) deletes nothing.
		{"an empty master", {}, {File("", "f", 1, kNoon), Folder("", "sub")}, false, {}},
		{"both empty", {}, {}, true, {}},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		// What an earlier comparison of another pair left in the list.
		FolderDiff d;
		ASSERT_FALSE(Compare(d, Snapshot({File("", "new", 1, kNoon)}), Snapshot({File("", "f", 1, kNoon)})));
		ASSERT_THAT(Listing(d), ElementsAre("n |new", "d |f"));
		EXPECT_EQ(Compare(d, Snapshot(row.master), Snapshot(row.secondary), 2, {"/base/skip"}, {"*.tmp"}), row.same);
		EXPECT_EQ(Listing(d), row.listing);
	}
}

TEST(FolderCompare, ExcludedFoldersArePathPrefixesAndExcludedFilesMatchNames)
{
	FolderSnapshot m = Snapshot({File("", "a.tmp", 1, kNoon), Folder("", "tmp"), File("/tmp", "t", 1, kNoon),
	                             Folder("", "tmp2"), Folder("", "src"), File("/src", "s", 1, kNoon)});
	FolderSnapshot s = Snapshot({File("", "only.tmp", 1, kNoon), File("", "z", 1, kNoon), Folder("", "TMP3")});
	FolderDiff d;
	EXPECT_FALSE(Compare(d, m, s, 2, {"/base/tmp"}, {"*.tmp"}));
	// tmp, everything below it and its sibling tmp2 (and TMP3) are out; so is *.tmp on both sides.
	EXPECT_THAT(Listing(d), ElementsAre("n |src/", "n /src|s", "d |z"));

	// An excluded master entry marks nothing as found: its secondary twin is a 'd' unless excluded too.
	FolderSnapshot m2 = Snapshot({File("", "x.bak", 1, kNoon)}), s2 = Snapshot({File("", "x.bak", 1, kNoon)});
	EXPECT_TRUE(Compare(d, m2, s2, 2, {}, {"*.BAK"}));
	EXPECT_THAT(d.entries, IsEmpty());
}

TEST(FolderCompare, OfSeveralCandidatesTheNearestToTheMasterIndexIsPaired)
{
	// Appended snapshots can hold an entry twice; the one that FindNear's outward search
	// meets first is paired, the other is deleted.
	struct Row {
		std::vector<SnapshotEntry> master, secondary;
		std::vector<String> listing;
	} rows[] = {
		{{File("", "a", 1, kNoon), File("", "b", 1, kNoon)},
	     {File("", "a", 1, kNoon), File("", "a", 2, kNoon), File("", "b", 1, kNoon)},
	     {"d |a"}},
		{{File("", "x", 1, kNoon), File("", "a", 1, kNoon)},
	     {File("", "a", 2, kNoon), File("", "a", 1, kNoon)},
	     {"n |x", "p |a", "d |a"}},
		{{File("", "x", 1, kNoon), File("", "y", 1, kNoon), File("", "z", 1, kNoon), File("", "a", 1, kNoon)},
	     {File("", "a", 2, kNoon), File("", "q", 1, kNoon), File("", "a", 1, kNoon)},
	     {"n |x", "n |y", "n |z", "d |a", "d |q"}},
	};
	for(const Row& row : rows) {
		FolderDiff d;
		Compare(d, Snapshot(row.master), Snapshot(row.secondary));
		EXPECT_EQ(Listing(d), row.listing);
	}
}

TEST(FolderCompare, ScansOfShiftedTreesStillPairUp)
{
	// FindNear starts at the master's index; the match may lie anywhere.
	std::vector<SnapshotEntry> me, se;
	for(int i = 0; i < 50; i++) {
		String name = "f" + std::to_string(i);
		me.push_back(File("", name.c_str(), i, kNoon));
		se.insert(se.begin(), File("", name.c_str(), i, kNoon));
	}
	FolderDiff d;
	EXPECT_TRUE(Compare(d, Snapshot(me), Snapshot(se)));
}

} // namespace

namespace {

// The pairing rules written out the slow, plain way: every lookup a walk over the
// whole secondary. The compare must list exactly what this lists.
struct PlainCompare {
	const FolderSnapshot &m, &s;
	String folder;
	std::vector<String> excludedFolders, excludedFiles;
	int tolerance;

	// An excluded folder is a prefix of the path: a folder's own path (the base folder,
	// its relative folder, its name), or for a file the folder that holds it, whose
	// beginning, of any length, the pattern matches. Files are also excluded by name.
	static bool SomePrefixMatches(const String& pattern, const String& path)
	{
		for(size_t n = 0; n <= path.size(); n++)
			if(PatternMatch(pattern, path.substr(0, n)))
				return true;
		return false;
	}
	bool Excluded(const SnapshotEntry& e) const
	{
		// The relative folders here are "" or start with "/".
		const String path = folder + e.relFolder + (e.isFolder ? "/" + e.name : String());
		for(const String& p : excludedFolders)
			if(SomePrefixMatches(p, path))
				return true;
		for(const String& p : excludedFiles)
			if(!e.isFolder && PatternMatch(p, e.name))
				return true;
		return false;
	}
	static bool Exact(const SnapshotEntry& a, const SnapshotEntry& b)
	{
		return a.isFolder == b.isFolder && a.name == b.name && a.relFolder == b.relFolder;
	}
	static bool Loose(const SnapshotEntry& a, const SnapshotEntry& b)
	{
		return a.isFolder == b.isFolder && ToLower(a.name) == ToLower(b.name) &&
		       ToLower(a.relFolder) == ToLower(b.relFolder);
	}
	// The order of FindNear's outward walk from index: index (at most n - 2), then one
	// above, one below, two above, ...
	int Rank(int k, int index) const
	{
		const int n = int(s.entries.size());
		int start = n < 2 ? 0 : std::min(index, n - 2);
		return k <= start ? 2 * (start - k) : 2 * (k - start) - 1;
	}
	int Nearest(int index, const std::function<bool(int)>& candidate) const
	{
		int best = -1;
		for(int k = 0; k < int(s.entries.size()); k++)
			if(candidate(k) && (best < 0 || Rank(k, index) < Rank(best, index)))
				best = k;
		return best;
	}
	// A master file of the length -1 (not a regular file) has nothing to copy: a problem
	// whether or not the secondary holds it.
	static bool Problem(const SnapshotEntry& a) { return !a.isFolder && a.length < 0; }
	bool Unchanged(const SnapshotEntry& a, const SnapshotEntry& b) const
	{
		if(a.isFolder)
			return true;
		// Nor is what the secondary cannot take as a regular file ever the same.
		if(Problem(a) || b.length < 0)
			return false;
		if(m.useId && s.useId)
			return a.id == b.id;
		int64 apart = a.time - b.time;
		return a.length == b.length && (apart < 0 ? -apart : apart) <= tolerance;
	}
	// Folders compare without their leading "/", which a top-level folder's path lacks.
	static String Key(const String& folder)
	{
		String lower = ToLower(folder);
		return lower.rfind("/", 0) == 0 ? lower.substr(1) : lower;
	}
	bool BelowUnlisted(const SnapshotEntry& e) const
	{
		for(const SnapshotEntry& f : m.entries) {
			if(!f.isFolder || f.length >= 0)
				continue;
			String unlisted = Key(AppendFileName(f.relFolder, f.name)), below = Key(e.relFolder);
			if(below == unlisted || below.rfind(unlisted + "/", 0) == 0)
				return true;
		}
		return false;
	}

	std::vector<String> Run() const
	{
		const int nm = int(m.entries.size()), ns = int(s.entries.size());
		std::vector<int> exact(nm);
		std::vector<bool> named(ns), found(ns);
		for(int i = 0; i < nm; i++) {
			exact[i] = Nearest(i, [&](int k) { return Exact(m.entries[i], s.entries[k]); });
			for(int k = 0; k < ns; k++)
				if(Exact(m.entries[i], s.entries[k]))
					named[k] = true;
		}
		std::vector<bool> settled(nm);
		for(int i = 0; i < nm; i++)
			if(exact[i] >= 0 && Unchanged(m.entries[i], s.entries[exact[i]]))
				settled[i] = found[exact[i]] = true;
		std::vector<String> listing;
		// Secondary folders that take the master's spelling, by their path without a
		// leading "/": a deletion below one is named by the master's path.
		std::map<String, String> respelled;
		auto path = [](const SnapshotEntry& e) {
			String p = e.relFolder + "/" + e.name;
			return p.substr(p.find_first_not_of('/'));
		};
		for(int i = 0; i < nm; i++) {
			const SnapshotEntry& e = m.entries[i];
			if(settled[i] || Excluded(e))
				continue;
			int c = exact[i] >= 0 ? exact[i] : Nearest(i, [&](int k) {
				return !named[k] && !found[k] && Loose(e, s.entries[k]);
			});
			String what = e.relFolder + "|" + e.name + (e.isFolder ? "/" : "");
			if(c < 0) {
				listing.push_back((Problem(e) ? "p " : "n ") + what);
				continue;
			}
			found[c] = true;
			if(e.isFolder && c != exact[i])
				respelled[path(s.entries[c])] = path(e);
			if(!Unchanged(e, s.entries[c]))
				listing.push_back(String(e.time > s.entries[c].time && !Problem(e) ? "u " : "p ") + what);
			else if(e.name != s.entries[c].name) // the same but for the letter case of its name
				listing.push_back("u " + what);
		}
		for(int k = 0; k < ns; k++) {
			const SnapshotEntry& e = s.entries[k];
			if(found[k] || Excluded(e) || BelowUnlisted(e))
				continue;
			String folder = e.relFolder;
			auto it = respelled.find(folder.substr(std::min(folder.size(), folder.find_first_not_of('/'))));
			if(it != respelled.end())
				folder = (folder.rfind("/", 0) == 0 ? "/" : "") + it->second;
			listing.push_back("d " + folder + "|" + e.name + (e.isFolder ? "/" : ""));
		}
		return listing;
	}
};

} // namespace

TEST(FolderCompare, ListsWhatThePlainPairingRulesList)
{
	// Small random snapshots over few names, so that exact twins, case twins, duplicates,
	// a file and a folder of one name, shifted and unlisted folders all meet.
	const char* folders[] = {"", "/a", "/A", "/a/b", "/é", "/É"};
	const char* names[] = {"x", "X", "y", "Y", "é", "É", "ab", "AB", "b"};
	struct Exclusion {
		std::vector<String> folders, files;
	} exclusions[] = {{{}, {}}, {{"/base/a"}, {}}, {{}, {"*.x", "y"}}, {{"/base/A/"}, {"x"}}};
	std::mt19937 random(7);
	auto entries = [&](int count) {
		std::vector<SnapshotEntry> list;
		for(int k = 0; k < count; k++) {
			bool folder = random() % 4 == 0;
			// -1: a folder its scan could not list, a file that is not a regular one.
			int64 length = random() % 8 == 0 ? -1 : folder ? 0
			                                               : int64(random() % 2);
			list.push_back(SnapshotEntry(folder, names[random() % std::size(names)],
			                             folders[random() % std::size(folders)], length,
			                             kNoon + int(random() % 3) * 2, int64(random() % 2)));
		}
		return list;
	};
	// Lists of distinct names, the secondary an edited copy of the master: runs of
	// entries dropped, inserted and changed, which is what two scans of one tree give.
	auto edited = [&](const std::vector<SnapshotEntry>& from) {
		std::vector<SnapshotEntry> list;
		for(size_t k = 0; k < from.size(); k++) {
			int what = random() % 20;
			if(what == 0) // a run dropped
				k += random() % 40;
			else if(what == 1) // a run inserted
				for(int n = random() % 60; n >= 0; n--)
					list.push_back(SnapshotEntry(false, "new" + std::to_string(random() % 1000), "/n", 1, kNoon, 0));
			if(k >= from.size())
				break;
			list.push_back(from[k]);
			if(what == 2)
				list.back().length++;
		}
		return list;
	};
	for(int round = 0; round < 300; round++) {
		std::vector<SnapshotEntry> master;
		for(int k = 0, n = 1 + random() % 400; k < n; k++)
			master.push_back(SnapshotEntry(random() % 10 == 0, "e" + std::to_string(k),
			                               "/" + std::to_string(k / 30), 0, kNoon, 0));
		if(round % 4 == 0) // a case twin somewhere
			master.push_back(SnapshotEntry(false, "E" + std::to_string(random() % master.size()), "/0", 0, kNoon, 0));
		FolderSnapshot m = Snapshot(master), s = Snapshot(edited(master));
		const Exclusion& x = exclusions[round % std::size(exclusions)];
		FolderDiff d;
		d.Compare(m, s, "/base", x.folders, x.files, 2);
		ASSERT_EQ(Listing(d), (PlainCompare{m, s, "/base", x.folders, x.files, 2}.Run())) << "round " << round;
	}
	for(int round = 0; round < 3000; round++) {
		FolderSnapshot m = Snapshot(entries(1 + random() % 24), round % 5 == 0);
		FolderSnapshot s = Snapshot(entries(1 + random() % 24), round % 5 == 0 || round % 7 == 0);
		if(round % 3 == 0) // mostly alike lists, as two scans of one tree give
			s.entries.insert(s.entries.begin() + random() % s.entries.size(), m.entries.begin(), m.entries.end());
		s.fileCount = int(s.entries.size());
		s.folderCount = 0;
		const Exclusion& x = exclusions[round % std::size(exclusions)];
		FolderDiff d;
		bool same = d.Compare(m, s, "/base", x.folders, x.files, 2);
		std::vector<String> expected = PlainCompare{m, s, "/base", x.folders, x.files, 2}.Run();
		ASSERT_EQ(Listing(d), expected) << "round " << round;
		ASSERT_EQ(same, expected.empty()) << "round " << round;
	}
}
