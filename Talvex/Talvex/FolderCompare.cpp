// Comparing two folder snapshots into a difference list.
#include <Talvex/Talvex/FolderDiff.h>

#include <framework/core/Path.h>
#include <framework/core/PatternMatch.h>
#include <framework/core/Text.h>

#include <algorithm>
#include <unordered_set>

using namespace fw;

namespace talvex {

namespace {

// An excluded folder pattern works as a prefix of the path ("*" is appended).
bool IsExcluded(const SnapshotEntry& e, const String& folder, const std::vector<String>& excludedFolders,
                const std::vector<String>& excludedFiles)
{
    String path = AppendFileName(folder, e.relFolder);
    if(e.isFolder)
        path = AppendFileName(path, e.name);
    for(const String& p : excludedFolders)
        if(PatternMatch(p + "*", path))
            return true;
    if(!e.isFolder)
        for(const String& p : excludedFiles)
            if(PatternMatch(p, e.name))
                return true;
    return false;
}

int64 AbsSeconds(int64 d) { return d < 0 ? -d : d; }

// The counters agree with the entries after every scan and load; a snapshot whose counters
// were set by hand is not read past its last entry.
int EntryCount(const FolderSnapshot& s) { return std::min(s.GetCount(), int(s.entries.size())); }

// What FindNear compares: the kind and the lower-case folder and name.
String LookupKey(const SnapshotEntry& e)
{
    String key(1, e.isFolder ? 'd' : 'f');
    key += ToLower(e.relFolder);
    key += '\0';
    key += ToLower(e.name);
    return key;
}

} // namespace

bool FolderDiff::Compare(const FolderSnapshot& master, const FolderSnapshot& secondary, const String& folder,
                         const std::vector<String>& excludedFolders, const std::vector<String>& excludedFiles,
                         int toleranceSeconds)
{
    // An empty side leaves the list as it was.
    const int masterCount = EntryCount(master), secondaryCount = EntryCount(secondary);
    if(masterCount == 0)
        return secondaryCount == 0;
    if(secondaryCount == 0)
        return false;

    bool same = true;
    entries.clear();
    std::vector<bool> found(secondaryCount, false);
    const bool byId = master.GetUseId() && secondary.GetUseId();
    // A master entry that the secondary does not hold at all would make FindNear walk
    // every secondary entry; the set answers those at once.
    std::unordered_set<String> secondaryKeys;
    for(int k = 0; k < secondaryCount; k++)
        secondaryKeys.insert(LookupKey(secondary.GetEntry(k)));

    for(int i = 0; i < masterCount; i++) {
        const SnapshotEntry& m = master.GetEntry(i);
        if(IsExcluded(m, folder, excludedFolders, excludedFiles))
            continue;
        int c = secondaryKeys.count(LookupKey(m)) ? secondary.FindNear(master, i) : -1;
        if(c < 0 || c >= secondaryCount) {
            entries.push_back({'n', m.isFolder, m.relFolder, m.name, uint64(m.id), 0, m.time, Time(),
                               uint64(m.length), 0});
            same = false;
            continue;
        }
        found[c] = true;
        if(m.isFolder)
            continue;
        const SnapshotEntry& s = secondary.GetEntry(c);
        bool equal = byId ? m.id == s.id
                          : m.length == s.length && AbsSeconds(m.time - s.time) <= int64(toleranceSeconds);
        if(equal)
            continue;
        entries.push_back({m.time > s.time ? 'u' : 'p', m.isFolder, m.relFolder, m.name, uint64(m.id),
                           uint64(s.id), m.time, s.time, uint64(m.length), uint64(s.length)});
        same = false;
    }

    for(int k = 0; k < secondaryCount; k++) {
        if(found[k])
            continue;
        const SnapshotEntry& s = secondary.GetEntry(k);
        if(IsExcluded(s, folder, excludedFolders, excludedFiles))
            continue;
        entries.push_back({'d', s.isFolder, s.relFolder, s.name, 0, uint64(s.id), Time(), s.time, 0,
                           uint64(s.length)});
        same = false;
    }
    return same;
}

} // namespace talvex
