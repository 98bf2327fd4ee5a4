/*
 * Lists one folder through its descriptor, keeps the entries whose names the mask matches,
 * describes each one by fstatat and sorts them in ListingBefore order. Search fills the vector and
 * resets the cursor, Next moves the cursor, and each getter reads the entry under it, giving empty
 * values once it is past the end.
 */
#include <framework/core/FindFile.h>

#include <framework/core/FileIo.h>
#include <framework/core/FolderAt.h>
#include <framework/core/Path.h>
#include <framework/core/PatternMatch.h>
#include <framework/core/SysCalls.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>

namespace fw {

namespace {

// NTFS orders names by their upper-case form: "_" after the letters, not before.
unsigned char OrderKey(char c)
{
	// Only a-z are mapped, so "_" (0x5F) sorts after "Z" (0x5A). For "a_" against "ab" the keys
	// are '_' and 'B', and "ab" comes first.
	return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
}

} // namespace

bool ListingBefore(const String& a, const String& b)
{
	size_t n = std::min(a.size(), b.size());
	for(size_t i = 0; i < n; i++)
		if(OrderKey(a[i]) != OrderKey(b[i]))
			return OrderKey(a[i]) < OrderKey(b[i]);
	// When the keys agree up to the shorter length, the shorter name comes first: "ab" sorts
	// before "Abc".
	if(a.size() != b.size())
		return a.size() < b.size();
	// Equal keys and equal length mean the names differ only in case, and byte order puts "AB"
	// before "ab".
	return a < b;
}

bool FindFile::Search(const String& pattern)
{
	entries.clear();
	current = 0;
	folder = GetFileDirectory(pattern);
	String mask = GetFileName(pattern);
	if(mask.empty())
		return false;
	Fd dir(OpenFolder(folder.empty() ? String(".") : folder));
	std::vector<FolderEntry> listed;
	if(!dir)
		return false;
	ListFolder(dir.Get(), listed);
	const bool literal = mask.find_first_of("*?") == String::npos;
	for(const FolderEntry& e : listed) {
		if(!PatternMatch(mask, e.name))
			continue;
		struct stat st;
		// AT_SYMLINK_NOFOLLOW describes a link as itself, so a link to a folder is not a directory
		// here.
		if(Sys().fstatat(dir.Get(), e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
			continue; // gone since it was listed
		entries.push_back({e.name, st.st_size, st.st_mtime, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode)});
	}
	std::sort(entries.begin(), entries.end(),
	          [](const Entry& a, const Entry& b) { return ListingBefore(a.name, b.name); });
	// Names differing only in case can all match one literal mask. The exact name wins, else the
	// first in sorted order.
	if(literal && entries.size() > 1) {
		// A name without wildcards names one entry: the exact one, else the first.
		auto exact = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == mask; });
		Entry kept = exact != entries.end() ? *exact : entries.front();
		entries.assign(1, kept);
	}
	return !entries.empty();
}

bool FindFile::Next()
{
	// The cursor stops at size(), so calling Next again after the end stays false.
	if(current < entries.size())
		current++;
	return current < entries.size();
}

String FindFile::GetName() const { return *this ? entries[current].name : String(); }
String FindFile::GetPath() const { return *this ? AppendFileName(folder, GetName()) : String(); }
int64 FindFile::GetLength() const { return *this ? entries[current].length : 0; }
Time FindFile::GetLastWriteTime() const
{
	if(!*this)
		return Time();
	std::time_t t = std::time_t(entries[current].mtime);
	std::tm local;
	// The conversion uses the local time zone; on failure a default Time is returned.
	if(!localtime_r(&t, &local))
		return Time();
	return Time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
	            local.tm_sec);
}
bool FindFile::IsDirectory() const { return *this && entries[current].directory; }
bool FindFile::IsSymLink() const { return *this && entries[current].link; }

} // namespace fw
