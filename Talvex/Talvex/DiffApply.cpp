// Carrying out a difference list on a folder or on a snapshot.
#include <Talvex/Talvex/FolderDiff.h>
#include <Talvex/Talvex/FileOps.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Format.h>
#include <framework/core/Path.h>
#include <framework/core/Translate.h>

#include <algorithm>
#include <unordered_map>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>


using namespace fw;

namespace talvex {

namespace {

// A difference list may come from a file: an entry whose path would leave the target
// folder (a ".." component, a name that is empty, "." or holds "/", an absolute folder)
// is refused.
bool StaysInside(const DiffEntry& e, const String& to)
{
    // The entry's folder is relative to the target; with the current folder as the
    // target (an empty one) a folder that starts with "/" would name a path from the root.
    if(to.empty() && !e.relFolder.empty() && e.relFolder[0] == '/')
        return false;
    if(e.name.empty() || e.name == "." || e.name == ".." || e.name.find('/') != String::npos)
        return false;
    size_t start = 0;
    for(;;) {
        size_t end = e.relFolder.find('/', start);
        String part = e.relFolder.substr(start, end == String::npos ? String::npos : end - start);
        if(part == "..")
            return false;
        if(end == String::npos)
            return true;
        start = end + 1;
    }
}

bool IsLink(const String& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Whether a folder between `to` and the entry is a symbolic link: what is written or
// deleted through it would be outside the folder being changed.
bool PassesThroughLink(const String& to, const DiffEntry& e)
{
    String path = to;
    size_t start = 0;
    while(start < e.relFolder.size()) {
        size_t end = e.relFolder.find('/', start);
        if(end == String::npos)
            end = e.relFolder.size();
        if(end > start) {
            path = AppendFileName(path, e.relFolder.substr(start, end - start));
            if(IsLink(path))
                return true;
        }
        start = end + 1;
    }
    return false;
}

// The path of an entry below the target folder, with the kind it must have.
String NameKey(const DiffEntry& e, bool isFolder)
{
    return String(1, isFolder ? 'd' : 'f') + e.relFolder + '\0' + e.name;
}

bool ApplyEntry(FolderDiff& diff, int i, const String& to, const String& from, int flags)
{
    const DiffEntry& e = diff.entries[i];
    String target = AppendFileName(to, AppendFileName(e.relFolder, e.name));
    const bool write = e.action == 'n' || e.action == 'u', remove = e.action == 'd';
    if(!write && !remove)
        return true;
    // A link as the target of a write would be written through; one as the target of
    // a deletion is removed itself, and its read-only state (that of what it points
    // to) is left alone.
    const bool link = IsLink(target);
    const int refused = !StaysInside(e, to) ? EINVAL : PassesThroughLink(to, e) || (write && link) ? ELOOP : 0;
    if(refused) {
        errno = refused;
        diff.SetError(write ? t_("Not possible to create ") + target + ". " + Win32ErrorMessage()
                            : t_("Not possible to delete") + String(" ") + target + ". " + Win32ErrorMessage());
        return false;
    }
    if((e.action == 'u' || remove) && !link) {
        bool exists = e.isFolder ? DirectoryExists(target) : FileExists(target);
        if(exists && !MarkReadOnly(target.c_str(), false)) {
            diff.SetError(t_("Not possible to modify ") + target);
            return false;
        }
    }
    bool ok = true;
    if(write) {
        if(e.isFolder)
            ok = DirectoryExists(target) || DirectoryCreate(target);
        else
            ok = (!FileExists(target) || MarkReadOnly(target.c_str(), false)) &&
                 FileCopy(AppendFileName(from, FormatInt(i)), target);
        if(!ok) {
            diff.SetError(t_("Not possible to create ") + target + ". " + Win32ErrorMessage());
            return false;
        }
        return true;
    }
    // Folders go outright, never to the recycle bin.
    if(e.isFolder)
        ok = !DirectoryExists(target) || DeleteFolderDeep(target);
    else
        ok = !FileExists(target) || DeleteFileWithFlags(target.c_str(), flags);
    if(!ok) {
        diff.SetError(t_("Not possible to delete") + String(" ") + target + ". " + Win32ErrorMessage());
        return false;
    }
    return true;
}

} // namespace

String Win32ErrorMessage()
{
    char buf[256];
    // The GNU strerror_r may return a static text instead of filling buf.
    return strerror_r(errno, buf, sizeof buf);
}

bool FolderDiff::ApplyToFolder(String to, String from, int flags)
{
    // Where the master has a folder and the secondary a file of the same name (or the
    // reverse), the list holds a deletion of the one after the creation of the other:
    // that deletion runs first, to make room.
    std::unordered_map<String, int> deletions;
    for(int i = 0; i < GetCount(); i++)
        if(entries[i].action == 'd')
            deletions.try_emplace(NameKey(entries[i], entries[i].isFolder), i);
    std::vector<bool> done(GetCount(), false);
    for(int i = 0; i < GetCount(); i++) {
        if(done[i])
            continue;
        const DiffEntry& e = entries[i];
        if(e.action == 'n' || e.action == 'u') {
            auto room = deletions.find(NameKey(e, !e.isFolder));
            if(room != deletions.end() && room->second > i && !done[room->second]) {
                done[room->second] = true;
                if(!ApplyEntry(*this, room->second, to, from, flags))
                    return false;
            }
        }
        done[i] = true;
        if(!ApplyEntry(*this, i, to, from, flags))
            return false;
    }
    return true;
}

bool FolderSnapshot::ApplyDiff(const FolderSnapshot& source, const FolderDiff& diff)
{
    basePath = source.basePath;
    fileCount = source.fileCount;
    folderCount = source.folderCount;
    totalSize = source.totalSize;
    useId = source.useId;
    // As many entries as the source counts; source may be this snapshot itself.
    const size_t n = size_t(std::max(0, source.GetCount()));
    std::vector<SnapshotEntry> copy(source.entries.begin(),
                                    source.entries.begin() + std::min(n, source.entries.size()));
    copy.resize(n);
    entries = std::move(copy);

    for(const DiffEntry& e : diff.entries) {
        if(e.action == 'n') {
            entries.emplace_back(e.isFolder, e.name, e.relFolder, int64(e.lengthMaster), e.timeMaster,
                                 int64(e.idMaster));
            (e.isFolder ? folderCount : fileCount)++;
            continue;
        }
        int k = Find(e.relFolder, e.name, e.isFolder);
        if(k < 0)
            return false;
        switch(e.action) {
        case 'd':
            entries.erase(entries.begin() + k);
            (e.isFolder ? folderCount : fileCount)--;
            break;
        case 'u':
            entries[k].id = int64(e.idMaster);
            entries[k].length = int64(e.lengthMaster);
            entries[k].time = e.timeMaster;
            break;
        case 'p':
            SetError(t_("Problem found"));
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace talvex
