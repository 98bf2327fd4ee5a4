// Sorting of snapshot entries and the lookups by folder, name and kind.
#include <Talvex/snapshot/Snapshot.h>
#include <Talvex/snapshot/SnapshotDetail.h>

#include <framework/core/Format.h>
#include <framework/core/Text.h>

#include <algorithm>
#include <climits>

using namespace fw;

namespace talvex {

namespace {

bool StartsWithDigit(const String& s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

bool Before(const SnapshotEntry& a, const SnapshotEntry& b)
{
	switch(detail::sortBy) {
	case 'd':
		return a.time < b.time;
	case 'n': {
		// Only reached with neither name starting with a digit.
		return ToLower(a.name) < ToLower(b.name);
	}
	default:
		return a.length < b.length;
	}
}

} // namespace

namespace detail {
char sortBy = 0;
bool sortAscending = false;
} // namespace detail

bool operator<(const SnapshotEntry& a, const SnapshotEntry& b)
{
	if(a.isFolder != b.isFolder)
		return a.isFolder;
	if(detail::sortBy == 'n') {
		// Names that start with a number come first, by value, in either direction.
		bool da = StartsWithDigit(a.name), db = StartsWithDigit(b.name);
		if(da && db)
			return fw::LeadingInt(a.name) < fw::LeadingInt(b.name);
		if(da || db)
			return da;
	}
	return detail::sortAscending ? Before(a, b) : Before(b, a);
}

void FolderSnapshot::SortByName(bool ascending)
{
	detail::sortBy = 'n';
	detail::sortAscending = ascending;
	std::sort(entries.begin(), entries.end());
}

void FolderSnapshot::SortByDate(bool ascending)
{
	detail::sortBy = 'd';
	detail::sortAscending = ascending;
	std::sort(entries.begin(), entries.end());
}

void FolderSnapshot::SortBySize(bool ascending)
{
	detail::sortBy = 's';
	detail::sortAscending = ascending;
	std::sort(entries.begin(), entries.end());
}

// ToLower(text) == lower, without building the lower-case text when text is plain ASCII,
// the common case: the comparison of two large snapshots makes many such tests.
bool LowerEquals(const String& text, const String& lower)
{
	size_t n = text.size();
	for(size_t i = 0; i < n; i++) {
		char c = text[i];
		if((unsigned char)c >= 0x80)
			return ToLower(text) == lower;
		// The lower-case form of an ASCII prefix is that prefix lowered byte by byte,
		// whatever follows it.
		if(i >= lower.size() || ToAsciiLower(c) != lower[i])
			return false;
	}
	return n == lower.size();
}

bool EntryMatches(const SnapshotEntry& entry, const String& lowerFolder, const String& lowerName,
                  bool isFolder)
{
	return entry.isFolder == isFolder && LowerEquals(entry.name, lowerName) &&
	       LowerEquals(entry.relFolder, lowerFolder);
}

namespace {

bool ExactlyNamed(const SnapshotEntry& entry, const String& folder, const String& name, bool isFolder)
{
	return entry.isFolder == isFolder && entry.name == name && entry.relFolder == folder;
}

// Probes index, index + 1, index - 1, index + 2, ... (index clipped to n - 2) and gives
// the first entry that `matches` accepts, -1 when none does.
template <class Matches>
int ProbeNear(int n, int index, Matches matches)
{
	if(n == 0)
		return -1;
	if(n == 1)
		return matches(0) ? 0 : -1;
	int down = index < n - 1 ? index : n - 2;
	int up = down + 1;
	while(down >= 0 || up < n) {
		if(down >= 0) {
			if(matches(down))
				return down;
			down--;
		}
		if(up < n) {
			if(matches(up))
				return up;
			up++;
		}
	}
	return -1;
}

} // namespace

int FolderSnapshot::Find(const String& folder, const String& name, bool isFolder) const
{
	// "Case" and "case" are two files here: the exactly named entry comes first.
	for(int i = 0; i < int(entries.size()); i++)
		if(ExactlyNamed(entries[i], folder, name, isFolder))
			return i;
	String lowerFolder = ToLower(folder), lowerName = ToLower(name);
	for(int i = 0; i < int(entries.size()); i++)
		if(EntryMatches(entries[i], lowerFolder, lowerName, isFolder))
			return i;
	return -1;
}

int FolderSnapshot::FindNear(const FolderSnapshot& other, int index) const
{
	const SnapshotEntry& s = other.entries[index];
	const int n = int(entries.size());
	int k = ProbeNear(n, index, [&](int i) { return ExactlyNamed(entries[i], s.relFolder, s.name, s.isFolder); });
	if(k >= 0)
		return k;
	String lowerFolder = ToLower(s.relFolder), lowerName = ToLower(s.name);
	return ProbeNear(n, index, [&](int i) { return EntryMatches(entries[i], lowerFolder, lowerName, s.isFolder); });
}

} // namespace talvex
