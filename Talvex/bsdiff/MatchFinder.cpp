#include <Talvex/bsdiff/MatchFinder.h>
#include <Talvex/bsdiff/SuffixSort.h>

#include <algorithm>
#include <cstdint>
#include <divsufsort.h>
#include <new>

namespace talvex::detail {

namespace {

// Bytes compared before the periodic stretches are looked at.
constexpr int kChunk = 64;
// Ranges of the suffix array at least this long are split by their next byte,
// into nodes of about 1 KB: at most one per this many suffixes on each level,
// and in all at most a quarter of a byte per byte of the old file beyond a
// first few.
constexpr int kSplitFrom = 2048;
constexpr size_t kNodesPerByte = 4096;

} // namespace

bool BuildSuffixArray(int* suffixes, const unsigned char* old, int size)
{
	suffixes[0] = size; // the empty suffix is the smallest
	return size == 0 || divsufsort(old, suffixes + 1, size) == 0;
}

MatchFinder::MatchFinder(const int* suffixes, const unsigned char* old, int oldSize, const unsigned char* newData,
                         int newSize, int pairsFrom)
	: suffixes(suffixes), old(old), oldSize(oldSize), newData(newData), newSize(newSize),
	  keyBytes(oldSize < pairsFrom ? 1 : 2), oldStretches(old, oldSize), newStretches(newData, newSize)
{
	// Files too short for the prefix table take the plain search.
	if(oldSize < 2 || newSize < 2)
		return;
	IndexPrefixes();
	if(keyBytes < 2)
		return;
	maxNodes = 256 + static_cast<size_t>(oldSize) / kNodesPerByte;
	std::vector<int> level;
	for(size_t key = 0; key < keys && nodes.size() < maxNodes; key++)
		if(end[key] - begin[key] >= kSplitFrom) {
			if(!nodeOf) { // only large files have nodes
				nodeOf = end + keys;
				std::fill_n(nodeOf, keys, -1);
			}
			nodeOf[key] = AddNode(begin[key]);
			level.push_back(nodeOf[key]);
		}
	for(int depth = 0; depth + 2 < kMaxKnown && !level.empty(); depth++)
		IndexLevel(depth, level);
}

void MatchFinder::IndexPrefixes()
{
	keys = size_t(1) << (8 * keyBytes);
	const size_t bytes = 3 * keys * sizeof(int);
	tables = PageBytes(static_cast<unsigned char*>(MapPages(bytes)), PagesDeleter{bytes});
	if(!tables)
		throw std::bad_alloc();
	begin = reinterpret_cast<int*>(tables.get());
	end = begin + keys; // first the counts, from the pages' zeros
	// Index 0 holds the empty suffix. By first bytes, all the others are grouped.
	// By pairs, the one-byte suffix comes first among those that start with its
	// byte, and all others are grouped by their first two bytes.
	const int grouped = oldSize - (keyBytes - 1);
	for(int p = 0; p < grouped; p++)
		end[Key(old + p)]++;
	const size_t lastKey = keyBytes == 2 ? static_cast<size_t>(old[oldSize - 1] << 8) : keys;
	int at = 1;
	for(size_t key = 0; key < keys; key++) {
		if(key == lastKey)
			shortRank[1] = at++;
		begin[key] = at;
		at += end[key];
		end[key] = at;
	}
	if(keyBytes == 2)
		shortRank[2] = begin[Key(old + oldSize - 2)];
}

int MatchFinder::AddNode(int start)
{
	Node node{};
	node.bounds[0] = start;
	node.firstChild = -1;
	nodes.push_back(node);
	return static_cast<int>(nodes.size()) - 1;
}

int MatchFinder::NodeAt(int p, int level) const
{
	int node = nodeOf[Key(old + p)];
	for(int k = 0; k < level && node >= 0; k++)
		node = nodes[static_cast<size_t>(node)].Child(old[p + 2 + k]);
	return node;
}

// Splits the nodes of one level (their ranges share 2 + level bytes) by the next
// byte and makes the nodes of the level below for the parts that are large.
void MatchFinder::IndexLevel(int level, std::vector<int>& nodesOfLevel)
{
	const int depth = 2 + level; // the byte that splits
	for(int p = 0; p + depth < oldSize; p++) {
		const int node = NodeAt(p, level);
		if(node >= 0)
			nodes[static_cast<size_t>(node)].bounds[1 + old[p + depth]]++;
	}
	// The suffix that ends where the split byte would be comes first in its range.
	if(oldSize >= depth) {
		const int node = NodeAt(oldSize - depth, level);
		if(node >= 0) {
			if(depth < kMaxKnown)
				shortRank[depth] = nodes[static_cast<size_t>(node)].bounds[0];
			nodes[static_cast<size_t>(node)].bounds[0]++;
		}
	}
	std::vector<int> next;
	for(int index : nodesOfLevel) {
		for(int c = 1; c <= 256; c++)
			nodes[static_cast<size_t>(index)].bounds[c] += nodes[static_cast<size_t>(index)].bounds[c - 1];
		if(depth + 1 >= kMaxKnown)
			continue;
		for(int c = 0; c < 256 && nodes.size() < maxNodes; c++) {
			const int start = nodes[static_cast<size_t>(index)].bounds[c];
			if(nodes[static_cast<size_t>(index)].bounds[c + 1] - start < kSplitFrom)
				continue;
			const int child = AddNode(start);
			Node& parent = nodes[static_cast<size_t>(index)];
			if(parent.firstChild < 0)
				parent.firstChild = child;
			parent.rank[c] = static_cast<unsigned char>(child - parent.firstChild);
			parent.split[c >> 6] |= 1ULL << (c & 63);
			next.push_back(child);
		}
	}
	nodesOfLevel = std::move(next);
}

int MatchFinder::CommonPrefix(int p, int s, int known, int limit) const
{
	int i = known;
	while(i < limit) {
		const int chunk = std::min(limit - i, kChunk);
		const int same = MatchLength(old + p + i, chunk, newData + s + i, chunk);
		i += same;
		if(same < chunk || i >= limit)
			return i;
		// Both sides go on with the same period q, and the last q bytes agree: so
		// do the next ones, up to where one side breaks the period, and there the
		// two differ. When both break it at once, what follows decides.
		const PeriodicStretches::Stretch* inOld = oldStretches.At(p + i);
		const PeriodicStretches::Stretch* inNew = inOld ? newStretches.At(s + i) : nullptr;
		if(!inNew || inOld->period != inNew->period || i < inOld->period)
			continue;
		const int leftOld = inOld->to - (p + i), leftNew = inNew->to - (s + i);
		if(leftOld != leftNew)
			return std::min(limit, i + std::min(leftOld, leftNew));
		i += leftOld;
	}
	return std::min(i, limit);
}

void MatchFinder::Start(Lane& lane, int scan) const
{
	const unsigned char* probe = newData + scan;
	const size_t key = Key(probe);
	lane = Lane{scan, begin[key], end[key], keyBytes, 0, oldSize, 0, 0, true, false, 0, 0, 0, 0};
	for(int node = nodeOf ? nodeOf[key] : -1; node >= 0 && lane.known < newSize - scan;) {
		const Node& split = nodes[static_cast<size_t>(node)];
		const int c = probe[lane.known++];
		lane.first = split.bounds[c];
		lane.last = split.bounds[c + 1];
		node = split.Child(c);
	}
}

int MatchFinder::ShortSuffixOfProbe(const Lane& lane, int middle) const
{
	for(int j = 1; j < lane.known; j++)
		if(shortRank[j] == middle) {
			// A few bytes: compared here, as a call to memcmp costs more than they do.
			const unsigned char* probe = newData + lane.scan;
			for(int k = 0; k < j; k++)
				if(old[oldSize - j + k] != probe[k])
					return 0;
			return j;
		}
	return 0;
}

bool MatchFinder::Advance(Lane& lane) const
{
	while(lane.high - lane.low >= 2) {
		const int middle = lane.low + (lane.high - lane.low) / 2;
		if(middle >= lane.first && middle < lane.last) {
			lane.middle = middle;
			return true;
		}
		// Outside the probe's range its first bytes decide, except for a suffix
		// shorter than they are that the probe starts with: it sorts before the
		// range, but compares equal as far as it goes.
		const int shortSuffix = middle < lane.first ? ShortSuffixOfProbe(lane, middle) : 0;
		if(middle < lane.first && !shortSuffix) {
			lane.low = middle;
			lane.lowPrefix = 0;
			lane.lowExact = false;
		}
		else {
			lane.high = middle;
			lane.highPrefix = shortSuffix;
			lane.highExact = shortSuffix != 0;
		}
	}
	return false;
}

void MatchFinder::Compare(Lane& lane) const
{
	const unsigned char* probe = newData + lane.scan;
	const int p = lane.suffix;
	const int limit = std::min(oldSize - p, newSize - lane.scan);
	const int prefix = CommonPrefix(p, lane.scan, std::max(lane.known, std::min(lane.lowPrefix, lane.highPrefix)), limit);
	if(prefix < limit && old[p + prefix] < probe[prefix]) {
		lane.low = lane.middle;
		lane.lowPrefix = prefix;
		lane.lowExact = true;
	}
	else {
		lane.high = lane.middle;
		lane.highPrefix = prefix;
		lane.highExact = true;
	}
}

void MatchFinder::Finish(Lane& lane) const
{
	const int length = newSize - lane.scan;
	const int lowSuffix = suffixes[lane.low], highSuffix = suffixes[lane.high];
	const int x =
		lane.lowExact ? lane.lowPrefix : CommonPrefix(lowSuffix, lane.scan, 0, std::min(oldSize - lowSuffix, length));
	const int y =
		lane.highExact ? lane.highPrefix : CommonPrefix(highSuffix, lane.scan, 0, std::min(oldSize - highSuffix, length));
	lane.length = x > y ? x : y;
	lane.position = x > y ? lowSuffix : highSuffix;
}

void MatchFinder::Searcher::SearchBatch(int scan)
{
	batchStart = scan;
	batchSize = 0;
	// The last byte and the files too short for the two-byte table take the plain search.
	if(finder.oldSize < 2 || finder.newSize - scan < 2) {
		Lane& lane = batch[batchSize++];
		lane.scan = scan;
		lane.length = SearchLongestMatch(finder.suffixes, finder.old, finder.oldSize, finder.newData + scan,
		                                 finder.newSize - scan, 0, finder.oldSize, &lane.position);
		return;
	}
	Lane* active[kLanes];
	int searching = 0;
	for(; batchSize < lanes && finder.newSize - (scan + batchSize * stride) >= 2; batchSize++) {
		Lane& lane = batch[batchSize];
		finder.Start(lane, scan + batchSize * stride);
		if(finder.Advance(lane)) {
			__builtin_prefetch(finder.suffixes + lane.middle);
			active[searching++] = &lane;
		}
		else
			finder.Finish(lane);
	}
	// Each round reads the suffix of every lane's step, then compares them all:
	// the reads of one pass are independent of each other.
	while(searching > 0) {
		for(int k = 0; k < searching; k++) {
			Lane& lane = *active[k];
			lane.suffix = finder.suffixes[lane.middle];
			__builtin_prefetch(finder.old + lane.suffix + std::max(lane.known, std::min(lane.lowPrefix, lane.highPrefix)));
		}
		int still = 0;
		for(int k = 0; k < searching; k++) {
			Lane& lane = *active[k];
			finder.Compare(lane);
			if(finder.Advance(lane)) {
				__builtin_prefetch(finder.suffixes + lane.middle);
				active[still++] = &lane;
			}
			else
				finder.Finish(lane);
		}
		searching = still;
	}
}

int MatchFinder::Searcher::Find(int scan, int* position)
{
	const int index = scan - batchStart;
	if(index < 0 || index % stride != 0 || index / stride >= batchSize) {
		const bool used = scan == batchStart + batchSize * stride;
		lanes = used ? std::min(lanes * 2, kLanes) : std::max(lanes / 2, 2);
		stride = scan > lastAsk && scan - lastAsk <= kMostStride ? scan - lastAsk : 1;
		SearchBatch(scan);
		searched += batchSize;
	}
	lastAsk = scan;
	const Lane& lane = batch[(scan - batchStart) / stride];
	*position = lane.position;
	return lane.length;
}

} // namespace talvex::detail
