// Folder scan against find(1) on the same generated tree, and the comparison of two
// snapshots that differ in 1% of their files at 10k, 50k and 100k entries.
#include <Talvex/Talvex/FolderDiff.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace talvex;
namespace fs = std::filesystem;

namespace {

double Seconds(const std::function<void()>& run, int repeat = 3)
{
    double best = 1e30;
    for(int i = 0; i < repeat; i++) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// 5,000 folders (50 top folders of 99 each, plus the top ones) holding 20 files each.
void MakeTree(const String& root)
{
    String data(100, 'x');
    int files = 0;
    for(int top = 0; top < 50; top++)
        for(int sub = 0; sub < 100; sub++) {
            fs::path dir = fs::path(root) / ("top" + std::to_string(top));
            if(sub > 0)
                dir /= "sub" + std::to_string(sub);
            fs::create_directories(dir);
            for(int f = 0; f < 20; f++, files++)
                std::ofstream(dir / ("file" + std::to_string(f) + ".dat"), std::ios::binary)
                    << data << files;
        }
}

// The first n file entries of the scan (with their folders), and a copy in which 1% of
// the files differ: a third changed, a third missing, a third present only there.
// Each missing file moves every later entry of the copy one place away from its index
// in the master, where the lookup starts, so the lookups get longer down the list; with
// `inPlace` the missing third is changed instead, which keeps every entry at its index.
void MakePair(const FolderSnapshot& scan, int n, bool inPlace, FolderSnapshot& master,
              FolderSnapshot& secondary)
{
    master.Clear();
    secondary.Clear();
    for(const SnapshotEntry& e : scan.entries) {
        if(master.GetCount() >= n)
            break;
        master.entries.push_back(e);
        (e.isFolder ? master.folderCount : master.fileCount)++;
    }
    int k = 0;
    for(const SnapshotEntry& e : master.entries) {
        SnapshotEntry s = e;
        if(!e.isFolder && k++ % 100 == 0) {
            switch((k / 100) % 3) {
            case 0: s.length += 1; break;
            case 1:
                if(!inPlace)
                    continue;
                s.length += 2;
                break;
            default: s.name += ".extra"; break;
            }
        }
        secondary.entries.push_back(s);
        (s.isFolder ? secondary.folderCount : secondary.fileCount)++;
    }
}

} // namespace

int main()
{
    String root = (fs::temp_directory_path() / "snapshot-bench-tree").string();
    fs::remove_all(root);
    MakeTree(root);

    String find = "find '" + root + "' -printf '%P %s %T@\\n' > /dev/null";
    if(std::system(find.c_str()) != 0) // also warms the cache
        std::fprintf(stderr, "find failed\n");
    double findTime = Seconds([&] { std::system(find.c_str()); });

    FolderSnapshot scan(false, 0);
    double scanTime = Seconds([&] { scan.Scan(root, "*", true, ""); });
    FolderSnapshot withIds(true, 0);
    double idTime = Seconds([&] { withIds.Scan(root, "*", true, ""); });

    std::printf("tree: %d files in %d folders\n", scan.fileCount, scan.folderCount);
    std::printf("find -printf     %8.3f s\n", findTime);
    std::printf("scan without ids %8.3f s  (%.2f x find)\n", scanTime, scanTime / findTime);
    std::printf("scan with ids    %8.3f s  (%.2f x find)\n", idTime, idTime / findTime);

    for(bool inPlace : {false, true}) {
        std::printf(inPlace ? "compare, every entry at its master index:\n"
                            : "compare, a third of the differing files missing:\n");
        for(int n : {10000, 50000, 100000}) {
            FolderSnapshot master(false, 0), secondary(false, 0);
            MakePair(scan, n, inPlace, master, secondary);
            FolderDiff diff;
            double t = Seconds([&] { diff.Compare(master, secondary, root, {}, {}, 2); });
            std::printf("  %6d entries %8.3f s  (%d differences, %.2f us per entry)\n", master.GetCount(), t,
                        diff.GetCount(), t * 1e6 / master.GetCount());
        }
    }
    fs::remove_all(root);
    return 0;
}
