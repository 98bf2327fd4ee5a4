#pragma once
// Lists the entries of one folder whose names match a wildcard pattern.
#include <framework/core/String.h>
#include <framework/core/Time.h>

#include <vector>

namespace fw {

// FindFile("dir/*.txt") lists the entries of "dir" (the current directory when the
// pattern has no "/") whose names PatternMatch accepts, "." and ".." excluded, in name
// order without regard to ASCII case, ties in byte order, so results are reproducible.
// Wildcards compare letters without regard to case, also on this case-sensitive file
// system. A name without wildcards names at most one entry: the one with exactly that
// name when it exists, else the first that matches without regard to case (two names
// that differ only in case are two files here, and a call must never reach the
// other one). Entries are described
// as they are, without following symbolic links: a link is never a directory here,
// so walks over the results stay inside the tree.
class FindFile {
public:
	explicit FindFile(const String& pattern) { Search(pattern); }

	bool Search(const String& pattern); // true when something was found
	bool Next();                        // moves to the next entry; false at the end
	explicit operator bool() const { return current < entries.size(); }

	String GetName() const;        // as stored on disk
	String GetPath() const;        // the pattern's folder part joined with the name
	int64 GetLength() const;       // bytes of the entry itself (of a link: its target text)
	Time GetLastWriteTime() const; // st_mtime in local time, whole seconds
	bool IsDirectory() const;
	bool IsFolder() const { return IsDirectory(); } // "." and ".." are never listed
	bool IsFile() const { return *this && !IsDirectory(); }
	bool IsSymLink() const;

private:
	struct Entry {
		String name;
		int64 length = 0;
		int64 mtime = 0;
		bool directory = false;
		bool link = false;
	};
	String folder;
	std::vector<Entry> entries;
	size_t current = 0;
};

// The order in which FindFile lists a folder (the order NTFS lists): by the names with
// ASCII letters upper-cased, ties in byte order. For walks that list by other means
// and must keep FindFile's order.
bool ListingBefore(const String& a, const String& b);

} // namespace fw
