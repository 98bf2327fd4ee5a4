#pragma once
// Folder snapshots: a recursive listing of a folder tree with optional content
// checksums, its sorting and lookup, and its text form.
#include <framework/core/String.h>
#include <framework/core/Time.h>

#include <vector>

namespace talvex {

using fw::int64;
using fw::String;
using fw::Time;

class FolderDiff;

// The last error text shared by FolderSnapshot and FolderDiff.
class ErrorHolder {
public:
	String lastError;

	void SetError(String text) { lastError = std::move(text); }
};

struct SnapshotEntry {
	bool isFolder = false;
	String name;
	String relFolder; // holding folder relative to the base path: "" or "/sub/deeper"
	int64 length = 0; // 0 for a folder; -1 for one the scan could not list or describe
	Time time;        // last write time, local, whole seconds
	int64 id = 0;     // content checksum; 0 when none was computed

	SnapshotEntry() = default;
	SnapshotEntry(bool isFolder, String name, String relFolder, int64 length, Time time, int64 id)
		: isFolder(isFolder), name(std::move(name)), relFolder(std::move(relFolder)), length(length),
		  time(time), id(id) {}
};

// Order under the process-wide criterion set by the last sort (or constructor):
// folders first, then by name (leading numbers by value), date or size.
bool operator<(const SnapshotEntry& a, const SnapshotEntry& b);

// True when the entry has this kind and its lower-cased name and folder equal the given ones.
bool EntryMatches(const SnapshotEntry& entry, const String& lowerFolder, const String& lowerName,
                  bool isFolder);

class FolderSnapshot : public ErrorHolder {
public:
	std::vector<SnapshotEntry> entries;
	std::vector<String> errors; // one text per file or folder the last scan could not read
	String basePath;
	int fileCount = 0;
	int folderCount = 0;
	int64 totalSize = 0;
	bool useId = false;
	int flags = 0; // only FOLLOW_SHORTCUTS is read, by Scan

	// Also resets the shared sort criterion to by-name ascending.
	explicit FolderSnapshot(bool useId = false, int flags = 0);

	void Clear();

	// Lists folder (files matching pattern and, when text is not empty, holding it;
	// every sub-folder). True when no file or folder had to be left out for an error.
	// A sub-folder that cannot be listed is an error too: its entry gets the length -1,
	// and no comparison with this snapshot as the master deletes anything below it. A
	// file that is there but cannot be described is listed with the length -1 and no
	// time (not counted in the total size): a comparison makes it a problem ('p').
	// So is what is neither a file nor a folder (a symbolic link, whatever it points
	// to, a named pipe, a socket, a device), which is never followed nor opened; that
	// is no error of the scan.
	bool Scan(String folder, String pattern, bool recurse, String text);
	void ScanFolder(String folder, String pattern, bool recurse, String text);

	// Content checksum; -1 for a file that cannot be opened.
	static int64 GetFileId(String path);
	String GetRelativeFolder(String folder) const;

	SnapshotEntry& GetEntry(int index) { return entries[index]; }
	const SnapshotEntry& GetEntry(int index) const { return entries[index]; }
	int GetCount() const { return fileCount + folderCount; }
	int64 GetTotalSize() const { return totalSize; }
	bool GetUseId() const { return useId; }

	void SortByName(bool ascending);
	void SortByDate(bool ascending);
	void SortBySize(bool ascending);

	// Names that differ only in letter case are two files on this file system: both
	// lookups pair an entry with the exactly named one when there is one, and fall back
	// to a match without regard to case only when there is none.

	// Index of the first entry with this kind, folder and name, -1 if none.
	int Find(const String& folder, const String& name, bool isFolder) const;
	// Index of the entry matching other's entry at index, searched outwards from that index.
	int FindNear(const FolderSnapshot& other, int index) const;

	String ToText() const;
	bool Save(const char* file) const;
	bool Append(const char* file) const;
	// False at once for what is not a regular file (a device, a pipe).
	bool Load(const char* file);

	// Becomes a copy of source with the difference list applied; false at the first
	// entry that cannot be applied. An update also gives the entry the list's spelling
	// of its name, as ApplyToFolder does.
	bool ApplyDiff(const FolderSnapshot& source, const FolderDiff& diff);
};

// Total length of the files in a folder and all its sub-folders; 0 for a missing folder.
int64 FolderSize(String folder);
// Length of a file, or FolderSize of a folder; 0 when the path names nothing.
int64 FileOrFolderSize(String path);

} // namespace talvex
