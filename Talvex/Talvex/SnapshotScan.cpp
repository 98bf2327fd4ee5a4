// Building a folder snapshot: the recursive scan, content checksums and sizes.
#include <Talvex/Talvex/Snapshot.h>
#include <Talvex/Talvex/SnapshotDetail.h>

#include <cstdio>
#include <cstring>
#include <ctime>

// until framework/core has FindFile and the path helpers
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fw;

namespace talvex {

namespace {

// until framework/core has the path helpers, FindFile and t_
String AppendFileName(const String& a, const String& b)
{
    if(a.empty())
        return b;
    if(a.back() == '/' || (!b.empty() && b[0] == '/'))
        return a + b;
    return a + "/" + b;
}
const char* t_(const char* s) { return s; }
bool FileExists(const String& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}
int64 GetFileLength(const String& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_size : -1;
}
String GetSymLinkPath(const String& p)
{
    char buf[4096];
    ssize_t n = readlink(p.c_str(), buf, sizeof buf);
    if(n < 0)
        return String();
    String t(buf, n);
    if(!t.empty() && t[0] != '/') {
        size_t q = p.rfind('/');
        t = q == String::npos ? t : p.substr(0, q + 1) + t;
    }
    return t;
}
bool IsShortcutFile(const String& p) { return p.size() >= 4 && p.compare(p.size() - 4, 4, ".lnk") == 0; }
enum { FOLLOW_SHORTCUTS = 2 };
struct FindFile {
    struct Item {
        String name;
        bool dir;
        int64 length;
        time_t mtime;
    };
    std::vector<Item> items;
    size_t i = 0;
    explicit FindFile(const String& path)
    {
        size_t q = path.rfind('/');
        String folder = q == String::npos ? "." : path.substr(0, q + 1), pattern = path.substr(q + 1);
        DIR* d = opendir(folder.c_str());
        if(!d)
            return;
        while(dirent* e = readdir(d)) {
            if(String(e->d_name) == "." || String(e->d_name) == ".." || (fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) != 0 && pattern != "*.*"))
                continue;
            struct stat st;
            if(fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            items.push_back({e->d_name, S_ISDIR(st.st_mode), st.st_size, st.st_mtime});
        }
        closedir(d);
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    }
    explicit operator bool() const { return i < items.size(); }
    void Next() { i++; }
    const String& GetName() const { return items[i].name; }
    bool IsDirectory() const { return items[i].dir; }
    int64 GetLength() const { return items[i].length; }
    int64 GetLastWriteTime() const { return items[i].mtime; }
};

// A file time (seconds since the epoch, UTC) as local time.
Time LocalTime(int64 seconds)
{
    time_t t = time_t(seconds);
    std::tm tm;
    if(!localtime_r(&t, &tm))
        return Time();
    return Time(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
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
    if((flags & FOLLOW_SHORTCUTS) && IsShortcutFile(folder))
        folder = GetSymLinkPath(folder);
    basePath = folder;
    ScanFolder(folder, pattern, recurse, text);
    return errors.empty();
}

void FolderSnapshot::ScanFolder(String folder, String pattern, bool recurse, String text)
{
    String relFolder = GetRelativeFolder(folder);
    for(FindFile ff(AppendFileName(folder, pattern)); ff; ff.Next()) {
        if(ff.IsDirectory())
            continue;
        const String& name = ff.GetName();
        String path = AppendFileName(folder, name);
        if(!text.empty()) {
            FILE* f = fopen(path.c_str(), "r");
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
        entries.emplace_back(false, name, relFolder, length, LocalTime(ff.GetLastWriteTime()), id);
        fileCount++;
        totalSize += length;
    }
    for(FindFile ff(AppendFileName(folder, "*")); ff; ff.Next()) {
        const String& name = ff.GetName();
        if(!ff.IsDirectory() || name == "." || name == "..")
            continue;
        entries.emplace_back(true, name, relFolder, 0, LocalTime(ff.GetLastWriteTime()), 0);
        folderCount++;
        if(recurse)
            ScanFolder(AppendFileName(folder, name), pattern, recurse, text);
    }
}

int64 FolderSnapshot::GetFileId(String path)
{
    int64 sum = -1;
    FILE* f = fopen(path.c_str(), "rb");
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
