// The folder scan against find(1) and cksum(1), and the comparison of two snapshots
// against rsync's dry run, each measured on the same trees in the same run.
//
// Scan: 100,000 files in 1,000 folders, without checksums beside
// `find DIR -printf '%p %s %T@\n'`, each a whole process writing its list into a file,
// and with checksums beside `cksum` over the same files.
// Compare: trees of 10k, 30k and 100k entries whose secondary misses 10% of the
// master and holds 10% new entries, spread at random or clustered (a tenth of the
// folders gone, new folders at the end), beside `rsync -a --delete --dry-run`.
// Each time is the best of five runs; the compare, which takes milliseconds, runs 21
// times at 100k and proportionally more often below, so that the best of a size
// below a millisecond is not one lucky or unlucky run. The spread (worst / best) is
// printed beside it, and beside that the time of one plain read of both snapshots,
// which shows how much of the growth from 10k to 100k the caches alone make.
#include <Talvex/snapshot/FolderDiff.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

using namespace talvex;
namespace fs = std::filesystem;

namespace {

struct Timing {
	double best = 1e30, worst = 0;
	double Spread() const { return worst / best; }
};

Timing Measure(const std::function<void()>& run, int repeat = 5)
{
	Timing t;
	for(int i = 0; i < repeat; i++) {
		auto start = std::chrono::steady_clock::now();
		run();
		double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		t.best = std::min(t.best, s);
		t.worst = std::max(t.worst, s);
	}
	return t;
}

void Shell(const String& command)
{
	if(std::system(command.c_str()) != 0)
		std::fprintf(stderr, "failed: %s\n", command.c_str());
}

String Quote(const String& s) { return "'" + s + "'"; }

void Write(const fs::path& file, size_t size, unsigned seed)
{
	String data(size, '\0');
	for(size_t i = 0; i < size; i++)
		data[i] = char((seed + i * 131) >> 3);
	std::ofstream(file, std::ios::binary) << data;
}

// 1,000 folders of 100 files, 0 to 8 KiB each (about 400 MiB in all).
void MakeScanTree(const String& root)
{
	for(int d = 0; d < 1000; d++) {
		fs::path dir = fs::path(root) / ("top" + std::to_string(d / 100)) / ("folder" + std::to_string(d));
		fs::create_directories(dir);
		for(int f = 0; f < 100; f++)
			Write(dir / ("file" + std::to_string(f) + ".dat"), (d * 100 + f) * 2654435761u % 8193, d * 100 + f);
	}
}

void ScanBench(const String& root)
{
	MakeScanTree(root);
	String list = root + ".files";
	Shell("find " + Quote(root) + " -type f -print0 > " + Quote(list));
	// Two whole processes, as a user would time them: find listing the tree into a
	// file, and this program scanning it into a snapshot file (start, scan, save, exit).
	String find = "find " + Quote(root) + " -printf '%p %s %T@\\n' > " + Quote(root + ".find");
	String scanInto = Quote(fs::read_symlink("/proc/self/exe").string()) + " scan-into " + Quote(root) + " " +
	                  Quote(root + ".snapshot");
	String cksum = "xargs -0 -a " + Quote(list) + " cksum > /dev/null";
	Shell(cksum); // warms the cache

	FolderSnapshot scan(false, 0), withIds(true, 0);
	scan.Scan(root, "*", true, "");
	// Taken in turns, so that a change in the machine's load meets both alike.
	Timing findTime, scanTime;
	for(int round = 0; round < 5; round++) {
		Timing f = Measure([&] { Shell(find); }, 1), p = Measure([&] { Shell(scanInto); }, 1);
		findTime.best = std::min(findTime.best, f.best);
		findTime.worst = std::max(findTime.worst, f.worst);
		scanTime.best = std::min(scanTime.best, p.best);
		scanTime.worst = std::max(scanTime.worst, p.worst);
	}
	Timing cksumTime = Measure([&] { Shell(cksum); });
	Timing idTime = Measure([&] { withIds.Scan(root, "*", true, ""); });

	std::printf("scan: %d files in %d folders, %.0f MiB\n", scan.fileCount, scan.folderCount,
	            scan.GetTotalSize() / 1048576.0);
	std::printf("  find -printf into a file        %7.3f s (spread %.2f)\n", findTime.best, findTime.Spread());
	std::printf("  scan without ids into a file    %7.3f s (spread %.2f)  %.2f x find (whole processes)\n",
	            scanTime.best, scanTime.Spread(), scanTime.best / findTime.best);
	std::printf("  cksum             %7.3f s (spread %.2f)\n", cksumTime.best, cksumTime.Spread());
	std::printf("  scan with ids     %7.3f s (spread %.2f)  %.2f x cksum\n", idTime.best, idTime.Spread(),
	            idTime.best / cksumTime.best);
	fs::remove(list);
	fs::remove(root + ".find");
	fs::remove(root + ".snapshot");
	fs::remove_all(root);
}

// A master of about n entries in folders of 100 files, and a secondary that misses a
// tenth of them and holds a tenth of new ones. Random: single files dropped and added
// anywhere. Clustered: a run of a tenth of the folders gone, new folders at the end.
void MakeComparePair(const String& master, const String& secondary, int n, bool clustered)
{
	std::mt19937 random(n + clustered);
	const int folders = n / 101, perFolder = 100;
	const int goneFrom = folders / 3, goneTo = goneFrom + folders / 10;
	for(int d = 0; d < folders; d++) {
		String name = "d" + std::to_string(100000 + d);
		fs::create_directories(fs::path(master) / name);
		bool folderGone = clustered && d >= goneFrom && d < goneTo;
		if(!folderGone)
			fs::create_directories(fs::path(secondary) / name);
		for(int f = 0; f < perFolder; f++) {
			String file = "f" + std::to_string(1000 + f);
			std::ofstream(fs::path(master) / name / file) << f;
			if(folderGone || (!clustered && random() % 10 == 0))
				continue;
			std::ofstream(fs::path(secondary) / name / file) << f;
		}
		if(!clustered)
			for(int f = 0; f < perFolder / 10; f++)
				std::ofstream(fs::path(secondary) / name / ("new" + std::to_string(f))) << f;
	}
	if(clustered)
		for(int d = 0; d < folders / 10; d++) {
			fs::path dir = fs::path(secondary) / ("z" + std::to_string(100000 + d));
			fs::create_directories(dir);
			for(int f = 0; f < perFolder; f++)
				std::ofstream(dir / ("f" + std::to_string(1000 + f))) << f;
		}
	// The same write time on both sides, so that only the missing and new entries differ.
	Shell("find " + Quote(master) + " " + Quote(secondary) + " -exec touch -h -d 2009-03-07T14:05:09 {} +");
}

// Where ReadBoth's sums go, so that the reads are not optimised away.
volatile size_t readSink;

// One read of every entry of both snapshots: what any compare must at least do, and
// how that alone grows once the snapshots no longer fit in the processor's caches.
double ReadBoth(const FolderSnapshot& m, const FolderSnapshot& s, int repeat)
{
	Timing t = Measure(
		[&] {
			size_t sum = 0;
			for(const FolderSnapshot* x : {&m, &s})
				for(const SnapshotEntry& e : x->entries)
					sum += e.name.size() + e.relFolder.size() + size_t(e.length) + size_t(e.id);
			readSink = sum;
		},
		repeat);
	return t.best;
}

void CompareBench(const String& root)
{
	std::printf("compare (10%% missing, 10%% new) against rsync -a --delete --dry-run:\n");
	for(bool clustered : {false, true}) {
		double first = 0, firstRead = 0;
		for(int n : {10000, 30000, 100000}) {
			String master = root + "/master", secondary = root + "/secondary";
			fs::remove_all(root);
			MakeComparePair(master, secondary, n, clustered);
			FolderSnapshot m(false, 0), s(false, 0);
			m.Scan(master, "*", true, "");
			s.Scan(secondary, "*", true, "");
			FolderDiff diff;
			Timing compare = Measure([&] { diff.Compare(m, s, master, {}, {}, 0); }, 21 * 100000 / n);
			String rsyncCommand = "rsync -a --delete --dry-run " + Quote(master + "/") + " " + Quote(secondary + "/") +
			                      " > /dev/null";
			Timing rsync = Measure([&] { Shell(rsyncCommand); });
			const double read = ReadBoth(m, s, 21 * 100000 / n);
			if(n == 10000) {
				first = compare.best;
				firstRead = read;
			}
			std::printf("  %-9s %6d entries, %5d differences: rsync %7.4f s (spread %.2f), compare %6.3f ms "
			            "(spread %.2f), %.3f x rsync, %4.1f x the 10k time; one read of both snapshots %6.3f ms, "
			            "%4.1f x the 10k read\n",
			            clustered ? "clustered" : "random", m.GetCount(), diff.GetCount(), rsync.best, rsync.Spread(),
			            compare.best * 1000, compare.Spread(), compare.best / rsync.best, compare.best / first,
			            read * 1000, read / firstRead);
		}
	}
	fs::remove_all(root);
}

} // namespace

int main(int argc, char** argv)
{
	// "scan-into DIR FILE": one scan without checksums saved as a snapshot file, the
	// process that the scan bench times against find.
	if(argc == 4 && String(argv[1]) == "scan-into") {
		FolderSnapshot scan(false, 0);
		scan.Scan(argv[2], "*", true, "");
		return scan.Save(argv[3]) ? 0 : 1;
	}
	// "scan" or "compare" runs one half only.
	String base = (fs::temp_directory_path() / "snapshot-bench").string();
	fs::remove_all(base);
	String only = argc > 1 ? argv[1] : "";
	if(only.empty() || only == "scan")
		ScanBench(base + "/scan");
	if(only.empty() || only == "compare")
		CompareBench(base + "/compare");
	fs::remove_all(base);
	return 0;
}
