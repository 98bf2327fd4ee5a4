// Comparing two folder snapshots into a difference list.
#include <Talvex/snapshot/FolderDiff.h>

#include <framework/core/Path.h>
#include <framework/core/PatternMatch.h>
#include <framework/core/Text.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>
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

std::uint64_t Load8(const char* at)
{
	std::uint64_t v;
	std::memcpy(&v, at, 8);
	return v;
}

std::uint32_t Load4(const char* at)
{
	std::uint32_t v;
	std::memcpy(&v, at, 4);
	return v;
}

// Byte equality of two texts; names and folders are mostly short, and a call of memcmp
// per comparison would cost more than the comparison.
bool SameBytes(const String& a, const String& b)
{
	const size_t n = a.size();
	if(n != b.size())
		return false;
	const char *p = a.data(), *q = b.data();
	if(n > 16)
		return std::memcmp(p, q, n) == 0;
	if(n >= 8) // two loads that overlap where n < 16
		return Load8(p) == Load8(q) && Load8(p + n - 8) == Load8(q + n - 8);
	if(n >= 4)
		return Load4(p) == Load4(q) && Load4(p + n - 4) == Load4(q + n - 4);
	for(size_t k = 0; k < n; k++)
		if(p[k] != q[k])
			return false;
	return true;
}

bool SameName(const SnapshotEntry& a, const SnapshotEntry& b)
{
	return a.isFolder == b.isFolder && SameBytes(a.name, b.name) && SameBytes(a.relFolder, b.relFolder);
}

// Calls f with the n bytes at p as words of eight, read whole: a last part shorter than
// eight is read overlapping the word before it or, in a text shorter than eight, as two
// overlapping halves or three single bytes.
template <class F>
void ForEachWord(const char* p, size_t n, F f)
{
	size_t k = 0;
	for(; k + 8 <= n; k += 8)
		f(Load8(p + k));
	if(k == n)
		return;
	if(n >= 8)
		f(Load8(p + n - 8));
	else if(n >= 4)
		f(Load4(p) | std::uint64_t(Load4(p + n - 4)) << 32);
	else
		f(std::uint64_t((unsigned char)p[0]) | std::uint64_t((unsigned char)p[n / 2]) << 8 |
		  std::uint64_t((unsigned char)p[n - 1]) << 16);
}

// Eight ASCII bytes lowered at once, without a branch per byte: the high bit of a byte
// is set in `upper` when the byte lies in 'A'..'Z'.
std::uint64_t AsciiLowerWord(std::uint64_t word)
{
	constexpr std::uint64_t ones = 0x0101010101010101u;
	const std::uint64_t atLeastA = word + (0x80 - 'A') * ones, pastZ = word + (0x80 - 'Z' - 1) * ones;
	const std::uint64_t upper = atLeastA & ~pastZ & (0x80 * ones);
	return word | upper >> 2;
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t word)
{
	h = (h ^ word) * 0x9E3779B97F4A7C15u;
	return h ^ h >> 29;
}

// A hash of the lower-case form, so that SameKey entries hash alike: ASCII text is
// lowered eight bytes at a time, other text is lowered as the lookups lower it.
std::uint64_t HashLower(const String& s, std::uint64_t h)
{
	const std::uint64_t start = Mix(h, s.size());
	std::uint64_t ascii = start, high = 0;
	ForEachWord(s.data(), s.size(), [&](std::uint64_t word) {
		high |= word;
		ascii = Mix(ascii, AsciiLowerWord(word));
	});
	if(!(high & 0x8080808080808080u))
		return ascii;
	const String lower = ToLower(s);
	std::uint64_t other = Mix(h, lower.size());
	ForEachWord(lower.data(), lower.size(), [&](std::uint64_t word) { other = Mix(other, word); });
	return other;
}

// The hash of an entry's SameKey form. Neighbouring entries mostly share their folder,
// whose hash is then taken over from the previous call.
class KeyHasher {
public:
	std::uint64_t operator()(const SnapshotEntry& e)
	{
		if(!started || !SameBytes(e.relFolder, folder)) {
			folder = e.relFolder;
			folderHash = HashLower(folder, 0x84222325CBF29CE4u);
			started = true;
		}
		return HashLower(e.name, Mix(folderHash, 2 + e.isFolder));
	}

private:
	String folder;
	std::uint64_t folderHash = 0;
	bool started = false;
};

// The secondary's entries by SameKey: an open addressing table of one position of each
// key, the other positions of that key chained behind it. A slot is 32 bits: the
// position plus one (0 when empty) and, in the bits the position leaves free, bits of
// its key's hash, so that a probe reads an entry only when those agree. The table is
// the one thing a lookup reads at random, and four bytes a slot keep it small.
class SecondaryIndex {
public:
	SecondaryIndex(const FolderSnapshot& s, int count)
		: s(s), positionBits(std::bit_width(unsigned(count))), positionMask((std::uint64_t(1) << positionBits) - 1),
		  next(count, -1), shared(count, false)
	{
		size_t size = 16;
		while(size < 2 * size_t(count))
			size *= 2;
		table.assign(size, 0);
		// The slots are met in no order, and a large table is not in the cache: each is
		// asked for a few insertions ahead.
		constexpr int ahead = 8;
		std::uint64_t hashes[ahead];
		KeyHasher hash;
		for(int k = 0; k < std::min(ahead, count); k++)
			hashes[k] = hash(s.GetEntry(k));
		for(int k = 0; k < count; k++) {
			const std::uint64_t h = hashes[k % ahead];
			if(k + ahead < count) {
				hashes[k % ahead] = hash(s.GetEntry(k + ahead));
				__builtin_prefetch(&table[hashes[k % ahead] & (table.size() - 1)], 1);
			}
			std::uint32_t& slot = Find(h, s.GetEntry(k));
			if(slot) {
				int other = Position(slot);
				next[k] = other;
				shared[k] = shared[other] = true;
			}
			slot = (Tag(h) << positionBits) | std::uint32_t(k + 1);
		}
	}
	// A position whose entry has the key of e, -1 when none; Next gives the others.
	int First(const SnapshotEntry& e, std::uint64_t hash) const
	{
		std::uint32_t slot = const_cast<SecondaryIndex*>(this)->Find(hash, e);
		return slot ? Position(slot) : -1;
	}
	// Whether another position has the key of the entry at k.
	bool Shared(int k) const { return shared[k]; }
	int Next(int k) const { return next[k]; }
	// Asks for the slot of a hash ahead of its lookup.
	void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&table[size_t(hash) & (table.size() - 1)]); }

private:
	// The hash bits a slot keeps: the top ones, as the low ones chose the slot.
	std::uint32_t Tag(std::uint64_t hash) const { return std::uint32_t(hash >> 32) >> positionBits; }
	int Position(std::uint32_t slot) const { return int((slot & positionMask) - 1); }

	std::uint32_t& Find(std::uint64_t hash, const SnapshotEntry& e)
	{
		const size_t mask = table.size() - 1;
		const std::uint32_t tag = Tag(hash);
		for(size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
			std::uint32_t& slot = table[at];
			if(!slot || ((slot >> positionBits) == tag && SameKey(s.GetEntry(Position(slot)), e)))
				return slot;
		}
	}

	const FolderSnapshot& s;
	const int positionBits; // below 32, as a count is an int
	const std::uint32_t positionMask;
	std::vector<std::uint32_t> table;
	std::vector<int> next;
	std::vector<bool> shared;
};

// The hashes of the master's entries in order, each computed a few entries before it is
// asked for, when its table slot is also fetched, so that a lookup finds the slot in
// the cache instead of waiting for memory.
class MasterHashes {
public:
	MasterHashes(const FolderSnapshot& m, int count, const SecondaryIndex& index) : m(m), count(count), index(index)
	{
		for(int k = 0; k < std::min(ahead, count); k++)
			Fetch(k);
	}
	// The hash of the next entry, from the first on.
	std::uint64_t Next()
	{
		const std::uint64_t h = ring[at % ahead];
		if(at + ahead < count)
			Fetch(at + ahead);
		at++;
		return h;
	}

private:
	void Fetch(int k)
	{
		ring[k % ahead] = hash(m.GetEntry(k));
		index.Prefetch(ring[k % ahead]);
	}

	static constexpr int ahead = 8;
	const FolderSnapshot& m;
	const int count;
	const SecondaryIndex& index;
	KeyHasher hash;
	std::uint64_t ring[ahead] = {};
	int at = 0;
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

// A master file that the scan could not take as a regular file (length -1): a problem
// whether or not the secondary holds it, never a copy nor a match.
bool Uncopiable(const SnapshotEntry& m) { return !m.isFolder && m.length < 0; }

// One comparison of a master and a secondary snapshot into a difference list, in three
// passes: the master entries with an exactly named twin (or none at all), then those
// paired without regard to case, then the deletions of what no master entry took.
//
// Pairing is as FindNear does it (the exactly named entry first, a match without regard
// to case only when there is none, the nearest candidate when there are several),
// through an index instead of a walk, so that the compare stays linear however far the
// two lists are shifted. A secondary entry whose exact name the master also holds
// belongs to that master entry, and one that a case-insensitive match took is not taken
// again: "Case" and "case" are two files here, and each must end up on the other side.
// A pair whose names differ in letter case is an update even when nothing else differs,
// so that the secondary takes the master's spelling.
class Comparison {
public:
	Comparison(const FolderSnapshot& master, const FolderSnapshot& secondary, const String& folder,
	           const std::vector<String>& excludedFolders, const std::vector<String>& excludedFiles,
	           int toleranceSeconds, std::vector<DiffEntry>& out)
		: master(master), secondary(secondary), folder(folder), excludedFolders(excludedFolders),
		  excludedFiles(excludedFiles), tolerance(toleranceSeconds), out(out), masterCount(EntryCount(master)),
		  secondaryCount(EntryCount(secondary)), byId(master.GetUseId() && secondary.GetUseId()),
		  index(secondary, secondaryCount), found(secondaryCount, false), namedInMaster(secondaryCount, false)
	{
	}

	void Run()
	{
		ExactPass();
		CaseInsensitivePass();
		DeletionPass();
	}

private:
	bool Excluded(const SnapshotEntry& e) const { return IsExcluded(e, folder, excludedFolders, excludedFiles); }

	bool Unchanged(const SnapshotEntry& m, const SnapshotEntry& s) const
	{
		if(m.isFolder)
			return true;
		// What the secondary holds that is not a regular file (length -1) is replaced,
		// whatever the checksums say: it has none.
		if(Uncopiable(m) || s.length < 0)
			return false;
		return byId ? m.id == s.id : m.length == s.length && SecondsApart(m.time, s.time) <= int64(tolerance);
	}

	static DiffEntry Changed(const SnapshotEntry& m, const SnapshotEntry& s)
	{
		return DiffEntry{m.time > s.time && !Uncopiable(m) ? 'u' : 'p', m.isFolder, m.relFolder, m.name, uint64(m.id), uint64(s.id),
		                 m.time, s.time, uint64(m.length), uint64(s.length)};
	}

	// A pair that matched without regard to case and is otherwise the same, where the
	// names differ: the secondary's entry takes the master's name (an update).
	static DiffEntry Respelled(const SnapshotEntry& m, const SnapshotEntry& s)
	{
		return DiffEntry{'u', m.isFolder, m.relFolder, m.name, uint64(m.id), uint64(s.id),
		                 m.time, s.time, uint64(m.length), uint64(s.length)};
	}

	static DiffEntry Added(const SnapshotEntry& m)
	{
		return DiffEntry{Uncopiable(m) ? 'p' : 'n', m.isFolder, m.relFolder, m.name, uint64(m.id), 0, m.time, Time(),
		                 uint64(m.length), 0};
	}

	int Nearest(int best, int k, int i) const
	{
		return best < 0 || NearRank(k, i, secondaryCount) < NearRank(best, i, secondaryCount) ? k : best;
	}

	// The exactly named twin of master entry i, -1 when there is none. Where the two
	// lists run alike, the entry after the last one paired is the twin, or one of the
	// next few when the secondary holds entries the master lacks; when its key is its
	// own, it is the only candidate, and no lookup is needed. `first` is the index's
	// first candidate when a lookup was made.
	int ExactTwin(const SnapshotEntry& m, int i, std::uint64_t hash, int& first)
	{
		constexpr int kTries = 3;
		first = -1;
		for(int k = expected; k < std::min(expected + kTries, secondaryCount); k++)
			if(!index.Shared(k) && SameName(m, secondary.GetEntry(k)))
				return namedInMaster[k] = true, k;
		int twin = -1;
		first = index.First(m, hash);
		for(int k = first; k >= 0; k = index.Next(k))
			if(SameName(m, secondary.GetEntry(k))) {
				namedInMaster[k] = true;
				twin = Nearest(twin, k, i);
			}
		return twin;
	}

	// A master entry without an exactly named twin but with candidates that match
	// without regard to case is paired once every exact pair is known; its place in the
	// list is held meanwhile (an entry with action 0, dropped if the pair turns out
	// unchanged).
	void ExactPass()
	{
		// A lookup reads the table at random: each master entry's slot is asked for a
		// few entries ahead.
		MasterHashes hashes(master, masterCount, index);
		for(int i = 0; i < masterCount; i++) {
			const SnapshotEntry& m = master.GetEntry(i);
			const std::uint64_t hash = hashes.Next();
			NoteUnlisted(m, unlisted);
			int first;
			const int twin = ExactTwin(m, i, hash, first);
			if(twin >= 0) {
				expected = twin + 1;
				const SnapshotEntry& s = secondary.GetEntry(twin);
				// An unchanged twin pairs whether the entry is excluded or not (the twin's
				// exclusion is its own).
				if(Unchanged(m, s))
					found[twin] = true;
				else if(!Excluded(m)) {
					found[twin] = true;
					out.push_back(Changed(m, s));
				}
				continue;
			}
			if(Excluded(m))
				continue;
			if(first < 0)
				out.push_back(Added(m));
			else {
				loose.push_back({i, first, out.size()});
				out.emplace_back();
			}
		}
	}

	void CaseInsensitivePass()
	{
		bool unchangedPair = false;
		for(const Loose& l : loose) {
			int c = -1;
			for(int k = l.firstCandidate; k >= 0; k = index.Next(k))
				if(!namedInMaster[k] && !found[k])
					c = Nearest(c, k, l.master);
			const SnapshotEntry& m = master.GetEntry(l.master);
			if(c < 0) {
				out[l.place] = Added(m);
				continue;
			}
			found[c] = true;
			const SnapshotEntry& s = secondary.GetEntry(c);
			if(m.isFolder) // its path differs from the master's in letter case somewhere
				NoteRespelledFolder(m, s);
			// Only the names count: a folder that holds the pair takes the master's
			// spelling through its own entry.
			if(!Unchanged(m, s))
				out[l.place] = Changed(m, s);
			else if(!SameBytes(m.name, s.name))
				out[l.place] = Respelled(m, s);
			else
				unchangedPair = true;
		}
		if(unchangedPair)
			out.erase(std::remove_if(out.begin(), out.end(), [](const DiffEntry& e) { return e.action == 0; }),
			          out.end());
	}

	// A secondary folder that takes the master's spelling of its name or of a folder
	// above it: what is deleted in it is named by its new path.
	void NoteRespelledFolder(const SnapshotEntry& m, const SnapshotEntry& s)
	{
		respelled[FolderKeyExact(AppendFileName(s.relFolder, s.name))] =
			FolderKeyExact(AppendFileName(m.relFolder, m.name));
	}

	// The folder of a deletion as it is named once the folders above it are respelled.
	String FolderAfterRespelling(const String& relFolder) const
	{
		if(respelled.empty())
			return relFolder;
		auto it = respelled.find(FolderKeyExact(relFolder));
		if(it == respelled.end())
			return relFolder;
		return !relFolder.empty() && relFolder[0] == '/' ? "/" + it->second : it->second;
	}

	// A relative folder without the "/" that starts it when the base path had no
	// trailing one; letter case kept.
	static String FolderKeyExact(const String& relFolder)
	{
		return !relFolder.empty() && relFolder[0] == '/' ? relFolder.substr(1) : relFolder;
	}

	void DeletionPass()
	{
		for(int k = 0; k < secondaryCount; k++) {
			if(found[k])
				continue;
			const SnapshotEntry& s = secondary.GetEntry(k);
			if(Excluded(s) || IsBelow(s.relFolder, unlisted))
				continue;
			out.push_back({'d', s.isFolder, FolderAfterRespelling(s.relFolder), s.name, 0, uint64(s.id), Time(),
			               s.time, 0, uint64(s.length)});
		}
	}

	struct Loose {
		int master, firstCandidate;
		size_t place;
	};

	const FolderSnapshot& master;
	const FolderSnapshot& secondary;
	const String& folder;
	const std::vector<String>& excludedFolders;
	const std::vector<String>& excludedFiles;
	const int tolerance;
	std::vector<DiffEntry>& out;
	const int masterCount, secondaryCount;
	const bool byId;
	const SecondaryIndex index;
	std::vector<bool> found;         // secondary entries paired with a master entry
	std::vector<bool> namedInMaster; // secondary entries whose exact name the master holds
	std::vector<Loose> loose;
	std::unordered_set<String> unlisted;
	// Secondary folders paired without regard to case, by path: the master's spelling.
	std::unordered_map<String, String> respelled;
	int expected = 0; // where the exact twin of the next master entry is looked for first
};

} // namespace

bool FolderDiff::Compare(const FolderSnapshot& master, const FolderSnapshot& secondary, const String& folder,
                         const std::vector<String>& excludedFolders, const std::vector<String>& excludedFiles,
                         int toleranceSeconds)
{
	entries.clear();
	// An empty master (a master folder that is missing, say) deletes nothing: that it
	// differs from a secondary with entries is all that is reported. An empty secondary
	// is compared like any other, so the first synchronisation into an empty folder
	// lists every master entry as new.
	if(EntryCount(master) == 0)
		return EntryCount(secondary) == 0;
	Comparison(master, secondary, folder, excludedFolders, excludedFiles, toleranceSeconds, entries).Run();
	return entries.empty();
}

} // namespace talvex
