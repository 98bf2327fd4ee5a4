// Building a folder snapshot: the recursive scan, content checksums and sizes.
#include <Talvex/Talvex/Snapshot.h>
#include <Talvex/Talvex/FileOps.h>
#include <Talvex/Talvex/SnapshotDetail.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/Path.h>
#include <framework/core/Translate.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <vector>

using namespace fw;

namespace talvex {

namespace {

// A stream on a file's content; null for what cannot be read, a pipe included.
FILE* OpenContent(const String& path, const char* mode)
{
    int fd = OpenFileForReading(path);
    FILE* f = fd < 0 ? nullptr : fdopen(fd, mode);
    if(!f && fd >= 0)
        close(fd);
    return f;
}

// Whether the text occurs in the file: the naive byte search that restarts one byte after
// the start of a failed partial match finds exactly the occurrences of the text.
bool StreamContains(FILE* f, const String& text)
{
    const size_t n = text.size();
    std::vector<char> buf(std::max<size_t>(65536, 2 * n));
    size_t kept = 0; // bytes of the previous chunk kept so that a match may straddle chunks
    for(;;) {
        size_t got = fread(buf.data() + kept, 1, buf.size() - kept, f);
        if(got == 0)
            return false;
        size_t have = kept + got;
        if(have >= n && std::search(buf.begin(), buf.begin() + have, text.begin(), text.end()) !=
                            buf.begin() + have)
            return true;
        kept = std::min(have, n - 1);
        memmove(buf.data(), buf.data() + have - kept, kept);
    }
}

} // namespace

FolderSnapshot::FolderSnapshot(bool useId, int flags) : useId(useId), flags(flags)
{
    Clear();
    detail::sortBy = 'n';
    detail::sortAscending = true;
}

void FolderSnapshot::Clear()
{
    entries.clear();
    errors.clear();
    fileCount = folderCount = 0;
    totalSize = 0;
    basePath.clear();
}

bool FolderSnapshot::Scan(String folder, String pattern, bool recurse, String text)
{
    Clear();
    if((flags & FOLLOW_SHORTCUTS) && IsShortcutFile(folder.c_str())) {
        folder = GetSymLinkPath(folder);
        if(folder.empty()) // an unreadable shortcut names nothing, not the current folder
            return true;
    }
    basePath = folder;
    ScanFolder(folder, pattern, recurse, text);
    return errors.empty();
}

void FolderSnapshot::ScanFolder(String folder, String pattern, bool recurse, String text)
{
    // Only folders are listed. A ".lnk" shortcut is a file, which FindFile would list
    // through when it links to a folder; Scan follows it only with FOLLOW_SHORTCUTS.
    if(!folder.empty() && !DirectoryExists(folder))
        return;
    String relFolder = GetRelativeFolder(folder);
    for(FindFile ff(AppendFileName(folder, pattern)); ff; ff.Next()) {
        if(ff.IsDirectory())
            continue;
        const String& name = ff.GetName();
        String path = AppendFileName(folder, name);
        if(!text.empty()) {
            FILE* f = OpenContent(path, "r");
            if(!f) {
                errors.push_back(path + ": " + t_("Impossible to open file"));
                continue;
            }
            bool found = StreamContains(f, text);
            fclose(f);
            if(!found)
                continue;
        }
        int64 length = ff.GetLength();
        int64 id = useId && length > 0 ? GetFileId(path) : 0;
        entries.emplace_back(false, name, relFolder, length, ff.GetLastWriteTime(), id);
        fileCount++;
        totalSize += length;
    }
    for(FindFile ff(AppendFileName(folder, "*")); ff; ff.Next()) {
        const String& name = ff.GetName();
        if(!ff.IsDirectory() || name == "." || name == "..")
            continue;
        entries.emplace_back(true, name, relFolder, 0, ff.GetLastWriteTime(), 0);
        folderCount++;
        if(recurse)
            ScanFolder(AppendFileName(folder, name), pattern, recurse, text);
    }
}

int64 FolderSnapshot::GetFileId(String path)
{
    int64 sum = -1;
    FILE* f = OpenContent(path, "rb");
    if(!f)
        return sum;
    // Byte b at position i adds b * i, wrapped to a signed 32-bit value.
    std::uint32_t i = 0;
    unsigned char buf[65536];
    size_t got;
    while((got = fread(buf, 1, sizeof buf, f)) > 0)
        for(size_t k = 0; k < got; k++, i++)
            sum = int64(std::uint64_t(sum) + std::uint64_t(int64(std::int32_t(buf[k] * i))));
    fclose(f);
    return sum;
}

String FolderSnapshot::GetRelativeFolder(String folder) const
{
    if(folder.compare(0, basePath.size(), basePath) == 0 && folder.size() >= basePath.size())
        return folder.substr(basePath.size());
    return String();
}

int64 FolderSize(String folder)
{
    FolderSnapshot snapshot(false, 0);
    snapshot.Scan(folder, "*.*", true, String());
    return snapshot.GetTotalSize();
}

int64 FileOrFolderSize(String path)
{
    if(FileExists(path))
        return GetFileLength(path);
    return FolderSize(path);
}

} // namespace talvex
