#include <Talvex/bsdiff/MatchFinder.h>
#include <Talvex/bsdiff/SuffixSort.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <divsufsort.h>

namespace talvex::detail {

namespace {

// Shorter runs are compared byte by byte; they cost no more than their length.
constexpr int kMinRun = 64;
// Bytes compared before the runs are looked at.
constexpr int kChunk = 64;
// Two-byte ranges of I at least this long are also split by the third byte: at
// most one 257-entry table per this many suffixes.
constexpr int kRefineFrom = 2048;

bool Uniform(const unsigned char* p)
{
	std::uint64_t word;
	std::memcpy(&word, p, 8);
	return word == p[0] * 0x0101010101010101ULL;
}

} // namespace

bool BuildSuffixArray(int* I, const unsigned char* old, int n)
{
	I[0] = n; // the empty suffix is the smallest
	return n == 0 || divsufsort(old, I + 1, n) == 0;
}

MatchFinder::Runs::Runs(const unsigned char* data, int size)
{
	for(int i = 0; i < size;) {
		int j = i + 1;
		while(j < size && data[j] == data[i])
			j++;
		if(j - i >= kMinRun) {
			starts.push_back(i);
			ends.push_back(j);
		}
		i = j;
	}
}

int MatchFinder::Runs::Remaining(int position) const
{
	const auto after = std::upper_bound(starts.begin(), starts.end(), position);
	if(after == starts.begin())
		return 0;
	const int end = ends[static_cast<size_t>(after - starts.begin()) - 1];
	return position < end ? end - position : 0;
}

MatchFinder::MatchFinder(const int* I, const unsigned char* old, int n, const unsigned char* newData, int m)
	: I(I), old(old), n(n), nw(newData), m(m), begin(65536), end(65536), refinedAt(65536, -1), oldRuns(old, n),
	  newRuns(newData, m)
{
	if(n == 0)
		return;
	IndexPrefixes();
	if(n > 1)
		IndexThirdBytes();
}

void MatchFinder::IndexPrefixes()
{
	// Index 0 holds the empty suffix; the one-byte suffix comes first among those
	// that start with its byte; all others are grouped by their first two bytes.
	std::vector<int> count(65536);
	for(int p = 0; p + 1 < n; p++)
		count[static_cast<size_t>(old[p] << 8 | old[p + 1])]++;
	const int lastKey = old[n - 1] << 8;
	int at = 1;
	for(int key = 0; key < 65536; key++) {
		if(key == lastKey)
			rankOfLastByte = at++;
		begin[static_cast<size_t>(key)] = at;
		at += count[static_cast<size_t>(key)];
		end[static_cast<size_t>(key)] = at;
	}
}

void MatchFinder::IndexThirdBytes()
{
	const size_t lastPair = static_cast<size_t>(old[n - 2] << 8 | old[n - 1]);
	rankOfLastPair = begin[lastPair];
	for(size_t key = 0; key < 65536; key++)
		if(end[key] - begin[key] >= kRefineFrom) {
			refinedAt[key] = static_cast<int>(refined.size());
			refined.resize(refined.size() + 257);
		}
	// Counts first, one entry on, then running sums; the two-byte suffix comes
	// first in its range.
	for(int p = 0; p + 2 < n; p++) {
		const int at = refinedAt[static_cast<size_t>(old[p] << 8 | old[p + 1])];
		if(at >= 0)
			refined[static_cast<size_t>(at + 1 + old[p + 2])]++;
	}
	for(size_t key = 0; key < 65536; key++) {
		const int at = refinedAt[key];
		if(at < 0)
			continue;
		int* sub = refined.data() + at;
		sub[0] = begin[key] + (key == lastPair);
		for(int c = 1; c <= 256; c++)
			sub[c] += sub[c - 1];
	}
}

int MatchFinder::CommonPrefix(int p, int s, int known, int limit) const
{
	int i = known;
	while(i < limit) {
		const int chunk = std::min(limit - i, kChunk);
		const int same = MatchLength(old + p + i, chunk, nw + s + i, chunk);
		i += same;
		if(same < chunk || i >= limit)
			return i;
		if(!Uniform(old + p + i - 8))
			continue;
		// Both sides run on with one byte: the shorter run decides.
		const int inOld = oldRuns.Remaining(p + i), inNew = newRuns.Remaining(s + i);
		if(inOld == 0 || inNew == 0 || old[p + i] != nw[s + i])
			continue;
		if(inOld != inNew)
			return std::min(limit, i + std::min(inOld, inNew));
		i += inOld; // both runs end together: what follows them decides
	}
	return std::min(i, limit);
}

void MatchFinder::Start(Lane& lane, int scan) const
{
	const unsigned char* probe = nw + scan;
	const size_t key = static_cast<size_t>(probe[0] << 8 | probe[1]);
	lane = Lane{scan, begin[key], end[key], 2, 0, n, 0, 0, true, false, 0, 0, 0, 0};
	if(refinedAt[key] >= 0 && m - scan >= 3) {
		const int* sub = refined.data() + refinedAt[key];
		lane.first = sub[probe[2]];
		lane.last = sub[probe[2] + 1];
		lane.known = 3;
	}
}

bool MatchFinder::Advance(Lane& lane) const
{
	const unsigned char* probe = nw + lane.scan;
	while(lane.high - lane.low >= 2) {
		const int middle = lane.low + (lane.high - lane.low) / 2;
		if(middle >= lane.first && middle < lane.last && middle != rankOfLastByte) {
			lane.middle = middle;
			return true;
		}
		// Outside the probe's range its first bytes decide. The one-byte suffix
		// is compared on its own; the two-byte one, when it shares both bytes with a
		// probe of three or more, equals the probe as far as it goes.
		if(lane.known == 3 && middle == rankOfLastPair && probe[0] == old[n - 2] && probe[1] == old[n - 1]) {
			lane.high = middle;
			lane.highPrefix = 2;
			lane.highExact = true;
			continue;
		}
		const bool lastByte = middle == rankOfLastByte;
		const int prefix = lastByte && old[n - 1] == probe[0];
		if(lastByte ? old[n - 1] < probe[0] : middle < lane.first) {
			lane.low = middle;
			lane.lowPrefix = prefix;
			lane.lowExact = lastByte;
		}
		else {
			lane.high = middle;
			lane.highPrefix = prefix;
			lane.highExact = lastByte;
		}
	}
	return false;
}

void MatchFinder::Compare(Lane& lane) const
{
	const unsigned char* probe = nw + lane.scan;
	const int p = lane.suffix;
	const int limit = std::min(n - p, m - lane.scan);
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
	const int length = m - lane.scan;
	const int lowSuffix = I[lane.low], highSuffix = I[lane.high];
	const int x = lane.lowExact ? lane.lowPrefix : CommonPrefix(lowSuffix, lane.scan, 0, std::min(n - lowSuffix, length));
	const int y =
	    lane.highExact ? lane.highPrefix : CommonPrefix(highSuffix, lane.scan, 0, std::min(n - highSuffix, length));
	lane.length = x > y ? x : y;
	lane.position = x > y ? lowSuffix : highSuffix;
}

void MatchFinder::SearchBatch(int scan)
{
	batchStart = scan;
	batchSize = 0;
	// The last byte and the files too short for the two-byte table take the plain search.
	if(n < 2 || m - scan < 2) {
		Lane& lane = batch[batchSize++];
		lane.scan = scan;
		lane.length = SearchLongestMatch(I, old, n, nw + scan, m - scan, 0, n, &lane.position);
		return;
	}
	Lane* active[kLanes];
	int searching = 0;
	for(; batchSize < lanes && m - (scan + batchSize) >= 2; batchSize++) {
		Lane& lane = batch[batchSize];
		Start(lane, scan + batchSize);
		if(Advance(lane)) {
			__builtin_prefetch(I + lane.middle);
			active[searching++] = &lane;
		}
		else
			Finish(lane);
	}
	// Each round reads the suffix of every lane's step, then compares them all:
	// the reads of one pass are independent of each other.
	while(searching > 0) {
		for(int k = 0; k < searching; k++) {
			Lane& lane = *active[k];
			lane.suffix = I[lane.middle];
			__builtin_prefetch(old + lane.suffix + std::max(lane.known, std::min(lane.lowPrefix, lane.highPrefix)));
		}
		int still = 0;
		for(int k = 0; k < searching; k++) {
			Lane& lane = *active[k];
			Compare(lane);
			if(Advance(lane)) {
				__builtin_prefetch(I + lane.middle);
				active[still++] = &lane;
			}
			else
				Finish(lane);
		}
		searching = still;
	}
}

int MatchFinder::Find(int scan, int* position)
{
	if(scan < batchStart || scan >= batchStart + batchSize) {
		const bool used = scan == batchStart + batchSize;
		lanes = used ? std::min(lanes * 2, kLanes) : std::max(lanes / 2, 2);
		SearchBatch(scan);
	}
	const Lane& lane = batch[scan - batchStart];
	*position = lane.position;
	return lane.length;
}

} // namespace talvex::detail
