#pragma once
// Difference lists between two folder snapshots: comparison, applying to a folder,
// and their text form.
#include <Talvex/Talvex/Snapshot.h>

namespace talvex {

using fw::uint64;

struct DiffEntry {
    char action = 0; // 'n' new, 'u' update, 'p' problem, 'd' delete
    bool isFolder = false;
    String relFolder;
    String name;
    uint64 idMaster = 0;
    uint64 idSecondary = 0;
    Time timeMaster;
    Time timeSecondary;
    uint64 lengthMaster = 0;
    uint64 lengthSecondary = 0;
};

class FolderDiff : public ErrorHolder {
public:
    std::vector<DiffEntry> entries;

    void Clear() { entries.clear(); }
    int GetCount() const { return int(entries.size()); }
    DiffEntry& GetEntry(int index) { return entries[index]; }
    const DiffEntry& GetEntry(int index) const { return entries[index]; }

    // Fills the list with what secondary needs to match master; true when nothing differs.
    // folder joined with an entry's relFolder is what excludedFolders are matched against.
    bool Compare(const FolderSnapshot& master, const FolderSnapshot& secondary, const String& folder,
                 const std::vector<String>& excludedFolders, const std::vector<String>& excludedFiles,
                 int toleranceSeconds);

    // Carries the list out on folder to, copying the file of entry i from from/i.
    // False at the first failure, with the message in lastError.
    bool ApplyToFolder(String to, String from, int flags);

    String ToText() const;
    bool Save(const char* file) const;
    bool Load(const char* file);
};

// The system's message text for the calling thread's last error.
String Win32ErrorMessage();

} // namespace talvex
