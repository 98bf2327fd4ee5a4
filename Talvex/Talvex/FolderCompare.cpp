// Comparing two folder snapshots into a difference list.
#include <Talvex/Talvex/FolderDiff.h>

#include <framework/core/Path.h>
#include <framework/core/PatternMatch.h>
#include <framework/core/Text.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

using namespace fw;

namespace talvex {

namespace {

// An excluded folder pattern works as a prefix of the path ("*" is appended).
bool IsExcluded(const SnapshotEntry& e, const String& folder, const std::vector<String>& excludedFolders,
                const std::vector<String>& excludedFiles)
{
	if(excludedFolders.empty() && (e.isFolder || excludedFiles.empty()))
		return false;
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

// The distance in seconds of two write times; equal times, the common case of a
// large compare, need no calendar arithmetic.
int64 SecondsApart(const Time& a, const Time& b)
{
	if(a == b)
		return 0;
	int64 d = a - b;
	return d < 0 ? -d : d;
}

// The counters agree with the entries after every scan and load; a snapshot whose counters
// were set by hand is not read past its last entry.
int EntryCount(const FolderSnapshot& s) { return std::min(s.GetCount(), int(s.entries.size())); }

// The lower-case form that the lookups compare: ASCII text is lowered byte by byte.
String LowerText(const String& s)
{
	for(char c : s)
		if((unsigned char)c >= 0x80)
			return ToLower(s);
	return ToAsciiLower(s);
}

bool IsAscii(const String& s)
{
	for(char c : s)
		if((unsigned char)c >= 0x80)
			return false;
	return true;
}

// Equal after lower-casing, as the lookups compare; ASCII needs no lower-case copies.
bool LowerEqual(const String& a, const String& b)
{
	if(EqualsAsciiNoCase(a, b))
		return true;
	return !(IsAscii(a) && IsAscii(b)) && ToLower(a) == ToLower(b);
}

// Entries that a lookup without regard to case pairs: the same kind, folder and name
// after lower-casing.
bool SameKey(const SnapshotEntry& a, const SnapshotEntry& b)
{
	return a.isFolder == b.isFolder && LowerEqual(a.name, b.name) && LowerEqual(a.relFolder, b.relFolder);
}

bool SameName(const SnapshotEntry& a, const SnapshotEntry& b)
{
	return a.isFolder == b.isFolder && a.name == b.name && a.relFolder == b.relFolder;
}

// FNV-1a over the lower-case form, so that SameKey entries hash alike.
std::uint64_t HashLower(const String& s, std::uint64_t h)
{
	const std::uint64_t prime = 1099511628211u;
	if(!IsAscii(s)) {
		for(char c : ToLower(s))
			h = (h ^ (unsigned char)c) * prime;
		return h;
	}
	for(char c : s)
		h = (h ^ (unsigned char)ToAsciiLower(c)) * prime;
	return h;
}

// The hash of an entry's SameKey form. Neighbouring entries mostly share their folder,
// whose hash is then taken over from the previous call.
class KeyHasher {
public:
	std::uint64_t operator()(const SnapshotEntry& e)
	{
		if(!started || e.relFolder != folder) {
			folder = e.relFolder;
			folderHash = HashLower(folder, 14695981039346656037u);
			started = true;
		}
		return HashLower(e.name, (folderHash ^ (0x100 | e.isFolder)) * 1099511628211u);
	}

private:
	String folder;
	std::uint64_t folderHash = 0;
	bool started = false;
};

// The secondary's entries by SameKey: an open addressing table of one position of each
// key, the other positions of that key chained behind it.
class SecondaryIndex {
public:
	SecondaryIndex(const FolderSnapshot& s, int count) : s(s), hashes(count), next(count, -1), shared(count, false)
	{
		size_t size = 16;
		while(size < 2 * size_t(count))
			size *= 2;
		table.assign(size, -1);
		KeyHasher hash;
		for(int k = 0; k < count; k++)
			hashes[k] = hash(s.GetEntry(k));
		// The slots are met in no order, and a large table is not in the cache: each is
		// asked for a few insertions ahead.
		constexpr int ahead = 8;
		const size_t mask = table.size() - 1;
		for(int k = 0; k < count; k++) {
			if(k + ahead < count)
				__builtin_prefetch(&table[size_t(hashes[k + ahead]) & mask], 1);
			int& slot = Slot(hashes[k], s.GetEntry(k));
			if(slot >= 0) {
				next[k] = slot;
				shared[k] = shared[slot] = true;
			}
			slot = k;
		}
	}
	// A position whose entry has the key of e, -1 when none; Next gives the others.
	int First(const SnapshotEntry& e, std::uint64_t hash) const
	{
		return const_cast<SecondaryIndex*>(this)->Slot(hash, e);
	}
	// Whether another position has the key of the entry at k.
	bool Shared(int k) const { return shared[k]; }
	int Next(int k) const { return next[k]; }

private:
	int& Slot(std::uint64_t hash, const SnapshotEntry& e)
	{
		size_t mask = table.size() - 1;
		for(size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
			int k = table[at];
			if(k < 0 || (hashes[k] == hash && SameKey(s.GetEntry(k), e)))
				return table[at];
		}
	}

	const FolderSnapshot& s;
	std::vector<std::uint64_t> hashes;
	std::vector<int> table, next;
	std::vector<bool> shared;
};

// Among the candidates, the one that FindNear's outward search from index would meet
// first: index clipped to n - 2, then index + 1, index - 1, index + 2, ...
int NearRank(int position, int index, int n)
{
	int start = n < 2 ? 0 : std::min(index, n - 2);
	return position <= start ? 2 * (start - position) : 2 * (position - start) - 1;
}

// A relative folder as the unlisted-folder set keys it: lower-case, without the "/" that
// starts it when the base path had no trailing one.
String FolderKey(const String& relFolder)
{
	String lower = LowerText(relFolder);
	return !lower.empty() && lower[0] == '/' ? lower.substr(1) : lower;
}

// A folder that a snapshot could not list (length -1): what lies below it is unknown,
// so nothing there may be deleted on its account.
void NoteUnlisted(const SnapshotEntry& e, std::unordered_set<String>& folders)
{
	if(e.isFolder && e.length < 0)
		folders.insert(FolderKey(AppendFileName(e.relFolder, e.name)));
}

// Whether relFolder is one of the folders or lies below one.
bool IsBelow(const String& relFolder, const std::unordered_set<String>& folders)
{
	if(folders.empty())
		return false;
	String key = FolderKey(relFolder);
	for(size_t end = key.find('/');; end = key.find('/', end + 1)) {
		if(folders.count(key.substr(0, end)))
			return true;
		if(end == String::npos)
			return false;
	}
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

	// Pairing as FindNear does (the exactly named entry first, a match without regard to
	// case only when there is none, the nearest candidate when there are several), through
	// an index instead of a walk, so that the compare stays linear however far the two
	// lists are shifted. A secondary entry whose exact name the master also holds belongs
	// to that master entry, and one that a case-insensitive match took is not taken again:
	// "Case" and "case" are two files here, and each must end up on the other side.
	const SecondaryIndex index(secondary, secondaryCount);
	auto nearest = [&](int best, int k, int i) {
		return best < 0 || NearRank(k, i, secondaryCount) < NearRank(best, i, secondaryCount) ? k : best;
	};
	std::vector<int> candidates(masterCount), exact(masterCount, -1);
	std::vector<bool> namedInMaster(secondaryCount, false);
	auto unchanged = [&](const SnapshotEntry& m, const SnapshotEntry& s) {
		if(m.isFolder)
			return true;
		return byId ? m.id == s.id : m.length == s.length && SecondsApart(m.time, s.time) <= int64(toleranceSeconds);
	};
	// A master entry whose exact twin is unchanged adds nothing to the list, excluded or
	// not (the twin's exclusion is its own), so it is settled here, while both entries
	// are in the cache, and the listing pass below does not read it again.
	std::vector<bool> settled(masterCount, false);
	auto settle = [&](int i, const SnapshotEntry& m) {
		if(unchanged(m, secondary.GetEntry(exact[i]))) {
			settled[i] = true;
			found[exact[i]] = true;
		}
	};
	KeyHasher hash;
	// Where the two lists run alike, the entry after the last one paired is the exact
	// twin; when its key is its own, it is the only candidate, and no lookup is needed.
	int expected = 0;
	std::unordered_set<String> unlisted;
	for(int i = 0; i < masterCount; i++) {
		const SnapshotEntry& m = master.GetEntry(i);
		NoteUnlisted(m, unlisted);
		if(expected < secondaryCount && !index.Shared(expected) && SameName(m, secondary.GetEntry(expected))) {
			candidates[i] = exact[i] = expected;
			namedInMaster[expected++] = true;
			settle(i, m);
			continue;
		}
		candidates[i] = index.First(m, hash(m));
		for(int k = candidates[i]; k >= 0; k = index.Next(k))
			if(SameName(m, secondary.GetEntry(k))) {
				namedInMaster[k] = true;
				exact[i] = nearest(exact[i], k, i);
			}
		if(exact[i] >= 0) {
			expected = exact[i] + 1;
			settle(i, m);
		}
	}
	auto pair = [&](int i) {
		if(exact[i] >= 0)
			return exact[i];
		int loose = -1;
		for(int k = candidates[i]; k >= 0; k = index.Next(k))
			if(!namedInMaster[k] && !found[k])
				loose = nearest(loose, k, i);
		return loose;
	};

	for(int i = 0; i < masterCount; i++) {
		if(settled[i])
			continue;
		const SnapshotEntry& m = master.GetEntry(i);
		if(IsExcluded(m, folder, excludedFolders, excludedFiles))
			continue;
		int c = pair(i);
		if(c < 0) {
			entries.push_back({'n', m.isFolder, m.relFolder, m.name, uint64(m.id), 0, m.time, Time(),
			                   uint64(m.length), 0});
			same = false;
			continue;
		}
		found[c] = true;
		const SnapshotEntry& s = secondary.GetEntry(c);
		if(unchanged(m, s))
			continue;
		entries.push_back({m.time > s.time ? 'u' : 'p', m.isFolder, m.relFolder, m.name, uint64(m.id),
		                   uint64(s.id), m.time, s.time, uint64(m.length), uint64(s.length)});
		same = false;
	}

	for(int k = 0; k < secondaryCount; k++) {
		if(found[k])
			continue;
		const SnapshotEntry& s = secondary.GetEntry(k);
		if(IsExcluded(s, folder, excludedFolders, excludedFiles) || IsBelow(s.relFolder, unlisted))
			continue;
		entries.push_back({'d', s.isFolder, s.relFolder, s.name, 0, uint64(s.id), Time(), s.time, 0,
		                   uint64(s.length)});
		same = false;
	}
	return same;
}

} // namespace talvex
