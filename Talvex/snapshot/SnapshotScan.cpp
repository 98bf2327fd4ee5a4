// Building a folder snapshot: the recursive scan, content checksums and sizes.
//
// The scan walks the tree by folder descriptors: each folder is opened below the one
// that holds it without following a link, so another process that swaps a folder for a
// link while the scan runs cannot make it list what lies elsewhere.
#include <Talvex/snapshot/Snapshot.h>
#include <Talvex/Talvex/FileOps.h>
#include <Talvex/snapshot/FolderDiff.h>
#include <Talvex/snapshot/SnapshotDetail.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/FolderAt.h>
#include <framework/core/Path.h>
#include <framework/core/PatternMatch.h>
#include <framework/core/TextSearch.h>
#include <framework/core/Translate.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <vector>

using namespace fw;

namespace talvex {

namespace {

Time LocalTime(std::time_t t)
{
	std::tm local;
	if(!localtime_r(&t, &local))
		return Time();
	return Time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// LocalTime for many files whose times lie close together: within a quarter of an
// hour whose start and end have the same offset from UTC (no zone change falls
// inside, as zones change by whole quarters of an hour at the least), the local time
// is the start's plus the seconds since.
class LocalClock {
public:
	Time operator()(std::time_t t)
	{
		const std::time_t start = t - ((t % kSpan) + kSpan) % kSpan;
		if(start != spanStart) {
			spanStart = start;
			std::tm first, last;
			const std::time_t end = start + kSpan - 1;
			even = localtime_r(&start, &first) && localtime_r(&end, &last) && first.tm_gmtoff == last.tm_gmtoff;
			if(even)
				startTime = Time(first.tm_year + 1900, first.tm_mon + 1, first.tm_mday, first.tm_hour, first.tm_min,
				                 first.tm_sec);
		}
		if(!even)
			return LocalTime(t);
		// A quarter of an hour that starts on one: the minutes and seconds never carry
		// past the hour.
		const int since = int(t - start), minute = startTime.minute + since / 60;
		Time local = startTime;
		if(startTime.second != 0 || minute > 59)
			return LocalTime(t);
		local.minute = fw::byte(minute);
		local.second = fw::byte(since % 60);
		return local;
	}

private:
	static constexpr std::time_t kSpan = 900;
	std::time_t spanStart = -1;
	bool even = false;
	Time startTime;
};

bool HasWildcards(const String& pattern) { return pattern.find_first_of("*?") != String::npos; }

// The files of a listing that the pattern selects, in listing order. A name without
// wildcards names at most one file: the exactly named one, else the first that matches
// without regard to case.
std::vector<const FolderEntry*> SelectFiles(const std::vector<FolderEntry>& listed, const String& pattern)
{
	std::vector<const FolderEntry*> files;
	for(const FolderEntry& e : listed)
		if(e.kind != EntryKind::Folder && PatternMatch(pattern, e.name))
			files.push_back(&e);
	if(files.size() > 1 && !HasWildcards(pattern)) {
		auto exact = std::find_if(files.begin(), files.end(), [&](const FolderEntry* e) { return e->name == pattern; });
		files = {exact != files.end() ? *exact : files.front()};
	}
	return files;
}

// Below this position a byte's product b * i fits a signed 32-bit value, so the wrapped
// term of GetFileId is the plain product.
constexpr std::uint32_t kNoWrap = 2147483647u / 255;

// Adds the terms of the bytes at positions i, i + 1, ... to sum. While no product can
// wrap, a run of bytes adds i * (their sum) + (their sum weighted by the offset in the
// run): two plain accumulations over a run of fixed length, which the compiler turns
// into vector code.
void AddTerms(const unsigned char* data, size_t n, std::uint32_t& i, std::uint64_t& sum)
{
	constexpr std::uint32_t run = 2048; // the weighted sum of a run stays below 2^32
	size_t k = 0;
	for(; n - k >= run && i <= kNoWrap - run; k += run, i += run) {
		std::uint32_t bytes = 0, weighted = 0;
		for(std::uint32_t j = 0; j < run; j++) {
			bytes += data[k + j];
			weighted += data[k + j] * j;
		}
		sum += std::uint64_t(i) * bytes + weighted;
	}
	for(; k < n; k++, i++)
		sum += std::uint64_t(int64(std::int32_t(data[k] * i)));
}

// The wrapped weighted byte sum of GetFileId over the rest of the descriptor's content;
// false on a read error.
bool SumContent(int fd, int64& sum)
{
	std::uint32_t i = 0;
	std::uint64_t s = std::uint64_t(sum);
	static thread_local std::vector<unsigned char> buffer(1 << 17);
	for(;;) {
		ssize_t got = ReadFull(fd, buffer.data(), buffer.size());
		if(got < 0)
			return false;
		AddTerms(buffer.data(), size_t(got), i, s);
		sum = int64(s);
		if(size_t(got) < buffer.size())
			return true;
	}
}

class Scanner {
public:
	Scanner(FolderSnapshot& snapshot, const String& pattern, bool recurse, const String& text)
		: snapshot(snapshot), pattern(pattern), recurse(recurse), text(text)
	{
	}

	// Lists the folder `dirfd`, whose path is `folder`; false when it cannot be listed,
	// with the error collected.
	bool Level(int dirfd, const String& folder)
	{
		std::vector<FolderEntry> listed;
		if(!ListFolder(dirfd, listed))
			return FolderError(folder);
		std::sort(listed.begin(), listed.end(),
		          [](const FolderEntry& a, const FolderEntry& b) { return ListingBefore(a.name, b.name); });
		const String relFolder = snapshot.GetRelativeFolder(folder);
		for(const FolderEntry* e : SelectFiles(listed, pattern))
			if(e->kind == EntryKind::File)
				File(dirfd, folder, relFolder, e->name);
			else
				NotAFile(relFolder, e->name);
		for(const FolderEntry& e : listed)
			if(e.kind == EntryKind::Folder)
				SubFolder(dirfd, folder, relFolder, e.name);
		return true;
	}

	bool FolderError(const String& folder)
	{
		snapshot.errors.push_back(folder + ": " + t_("Impossible to open folder") + ". " + Win32ErrorMessage());
		return false;
	}

private:
	// A link (to a file, a folder, nothing or itself), a named pipe, a socket or a
	// device: the snapshot has no kind of entry for it, so it is listed as a file that
	// cannot be described (the length -1, no time), which a comparison with this
	// snapshot as the master makes a problem and never a copy. It is neither followed
	// nor opened.
	void NotAFile(const String& relFolder, const String& name)
	{
		Entries().emplace_back(false, name, relFolder, -1, Time(), 0);
		snapshot.fileCount++;
	}

	void File(int dirfd, const String& folder, const String& relFolder, const String& name)
	{
		struct stat st;
		auto path = [&] { return AppendFileName(folder, name); }; // for the messages only
		if(!StatBeneath(dirfd, name, st)) {
			if(errno == ENOENT) // gone since it was listed
				return;
			// There but unknown: listed with the length -1 and no time, so that a
			// comparison finds a problem with it instead of taking it for deleted.
			snapshot.errors.push_back(path() + ": " + t_("Impossible to read file") + ". " + Win32ErrorMessage());
			Entries().emplace_back(false, name, relFolder, -1, Time(), 0);
			snapshot.fileCount++;
			return;
		}
		if(!S_ISREG(st.st_mode)) // swapped for a link or a pipe since it was listed
			return NotAFile(relFolder, name);
		if(!text.empty()) {
			Fd in(OpenRegularFileBeneath(dirfd, name));
			if(!in) {
				snapshot.errors.push_back(path() + ": " + t_("Impossible to open file"));
				return;
			}
			int found = SearchText(in.Get(), text);
			if(found < 0)
				snapshot.errors.push_back(path() + ": " + t_("Impossible to read file") + ". " + Win32ErrorMessage());
			if(found <= 0)
				return;
		}
		const int64 length = st.st_size;
		int64 id = 0;
		if(snapshot.useId && length > 0) {
			id = -1;
			// The file stays listed with the id -1 of a file that cannot be read; one
			// that went since it was looked at is no error.
			Fd in(OpenRegularFileBeneath(dirfd, name));
			if(!in && errno != ENOENT)
				snapshot.errors.push_back(path() + ": " + t_("Impossible to open file") + ". " + Win32ErrorMessage());
			if(in && !SumContent(in.Get(), id)) {
				snapshot.errors.push_back(path() + ": " + t_("Impossible to read file") + ". " + Win32ErrorMessage());
				id = -1;
			}
		}
		Entries().emplace_back(false, name, relFolder, length, clock(st.st_mtime), id);
		snapshot.fileCount++;
		snapshot.totalSize += length;
	}

	void SubFolder(int dirfd, const String& folder, const String& relFolder, const String& name)
	{
		struct stat st;
		const String path = AppendFileName(folder, name);
		const bool described = StatBeneath(dirfd, name, st);
		if(!described && errno == ENOENT)
			return; // gone since it was listed
		size_t at = snapshot.entries.size();
		Entries().emplace_back(true, name, relFolder, 0, described ? clock(st.st_mtime) : Time(), 0);
		snapshot.folderCount++;
		if(!described) {
			FolderError(path);
			snapshot.entries[at].length = -1;
			return;
		}
		if(!recurse)
			return;
		Fd sub(OpenFolderBeneath(dirfd, name));
		bool listed = sub ? Level(sub.Get(), path) : FolderError(path);
		// A folder whose content is unknown is marked, so that no comparison takes what
		// lies below it for deleted.
		if(!listed)
			snapshot.entries[at].length = -1;
	}

	// The list of entries, with room for one more. It grows eightfold while it is below a
	// million entries, and then doubles as usual: every growth moves each entry into new
	// memory, and room not yet filled costs no page of memory until an entry is written
	// into it, so few large steps move and touch far less than many doublings.
	std::vector<SnapshotEntry>& Entries()
	{
		std::vector<SnapshotEntry>& entries = snapshot.entries;
		const size_t capacity = entries.capacity();
		if(entries.size() == capacity)
			entries.reserve(capacity < 256 ? 256 : capacity * (capacity < (1u << 20) ? 8 : 2));
		return entries;
	}

	FolderSnapshot& snapshot;
	const String& pattern;
	const bool recurse;
	const String& text;
	LocalClock clock;
};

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
	// The folder itself is resolved as the system resolves it, except that a ".lnk"
	// shortcut is a file here: Scan follows one only with FOLLOW_SHORTCUTS.
	if(IsShortcutFile(folder.c_str()) && !DirectoryExists(folder))
		return;
	Scanner scanner(*this, pattern, recurse, text);
	Fd dir(OpenFolder(folder.empty() ? String(".") : folder));
	if(!dir) {
		// A folder that is not there contributes nothing; one that is there but cannot
		// be opened is an error of the scan.
		if(errno != ENOENT && errno != ENOTDIR)
			scanner.FolderError(folder);
		return;
	}
	scanner.Level(dir.Get(), folder);
}

int64 FolderSnapshot::GetFileId(String path)
{
	int64 sum = -1;
	Fd in(OpenFileForReading(path));
	if(in)
		SumContent(in.Get(), sum); // a read error ends the sum like the end of the file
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
