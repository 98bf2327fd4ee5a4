#pragma once
// The longest-match search of the patch scan, made fast; internal.
#include <Talvex/bsdiff/PageMemory.h>
#include <Talvex/bsdiff/PeriodicStretches.h>

#include <cstddef>
#include <vector>

namespace talvex::detail {

// Sorts the size + 1 suffixes of old into `suffixes` (size + 1 entries) as
// SuffixSort does, with libdivsufsort: no working array, several times faster.
// The suffix array is unique, so the result is the same. False when its
// working memory is not there.
bool BuildSuffixArray(int* suffixes, const unsigned char* old, int size);

// Answers SearchLongestMatch (suffixes, old, oldSize, newData + scan,
// newSize - scan, 0, oldSize) for any scan position: the same binary search,
// step for step, and so the same result, without its cost on long common
// prefixes:
// - the range of the suffix array whose suffixes begin with the probe's first
//   two bytes (its first byte, for a small old file) is known from a table,
//   and for large ranges the part that shares up to five bytes, so the steps
//   that land outside it are decided without reading the suffix array or the
//   old file;
// - a step inside it starts comparing behind the prefix that the suffixes at both
//   bounds are known to share with the probe (every suffix between two sorted
//   suffixes shares what both share with the probe);
// - periodic stretches are stepped over whole: where the old and the new file
//   both go on with the same period, and the last period's bytes agree, the
//   comparison ends where the shorter stretch ends, or goes on behind both when
//   they end together (a run of one byte value is a stretch of period 1);
// - the scan mostly asks for one position after another (in a periodic stretch,
//   one per period), so the searches of the next few such positions run side by
//   side, step by step, and their reads from memory overlap instead of waiting
//   one after the other.
// The finder is the index, read-only once built; the searches in progress belong
// to a Searcher, so that threads can share one finder with a Searcher each.
// Building the finder reads the two files but not the suffix array, so that
// may still be being sorted meanwhile. Inputs must outlive the finder, and the finder its searchers.
class MatchFinder {
	// One search in progress: the bounds and what is known of their common prefix
	// with the probe, exact once compared, otherwise a lower bound.
	struct Lane {
		int scan, first, last, known; // the suffixes in [first, last) share `known` bytes with the probe
		int low, high, lowPrefix, highPrefix;
		bool lowExact, highExact;
		int middle, suffix;   // the step being taken
		int length, position; // the result
	};

public:
	// Old files of pairsFrom bytes and more are grouped by their first two bytes,
	// smaller ones by their first byte: the table of pairs costs more pages than
	// it saves a small file's search.
	static constexpr int kPairsFrom = 1 << 20;
	MatchFinder(const int* suffixes, const unsigned char* old, int oldSize, const unsigned char* newData, int newSize,
	            int pairsFrom = kPairsFrom);

	class Searcher {
	public:
		explicit Searcher(const MatchFinder& finder)
			: finder(finder)
		{
		}

		// Length of the match at the scan position (below newSize); *position receives
		// its start in the old file.
		int Find(int scan, int* position);
		// The positions searched so far, counting those searched ahead.
		long long Searches() const { return searched; }

	private:
		static constexpr int kLanes = 16;

		// Searches positions scan, scan + 1, ... side by side into the batch.
		void SearchBatch(int scan);

		const MatchFinder& finder;
		Lane batch[kLanes];
		int batchStart = 0, batchSize = 0;
		// Lanes of the next batch: doubled while the scan uses whole batches,
		// halved when it jumps away from one, so that few searches are made for
		// nothing.
		int lanes = 8;
		// The batch's positions are `stride` apart: in a periodic stretch the scan
		// moves on by a match as long as the period, and asks for every period's
		// start only. The stride is that between the last two asks.
		static constexpr int kMostStride = 16;
		int stride = 1, lastAsk = -1;
		long long searched = 0;
	};

private:
	// Common prefix length of old from p and new from s, knowing that the first
	// `known` bytes agree; at most `limit`.
	int CommonPrefix(int p, int s, int known, int limit) const;

	void IndexPrefixes();
	int AddNode(int start);
	// The node reached by the bytes of old from p on after its first two, `level` deep.
	int NodeAt(int p, int level) const;
	void IndexLevel(int level, std::vector<int>& nodesOfLevel);
	// j when the suffix at `middle` is the j-byte suffix and a prefix of the probe, else 0.
	int ShortSuffixOfProbe(const Lane& lane, int middle) const;
	void Start(Lane& lane, int scan) const;
	// Takes the steps that need no comparison; false when the search is over.
	bool Advance(Lane& lane) const;
	void Compare(Lane& lane) const;
	void Finish(Lane& lane) const;

	const int* suffixes; // the suffix array of old: oldSize + 1 start positions in order
	const unsigned char* old;
	int oldSize;
	const unsigned char* newData;
	int newSize;
	// For each prefix of keyBytes bytes (one or two), the range [begin, end) of
	// the suffix array whose suffixes start with it, and nodeOf below, in one
	// allocation of fresh pages: the counts start from their zeros.
	int keyBytes;
	size_t keys = 0;
	size_t Key(const unsigned char* p) const { return keyBytes == 2 ? static_cast<size_t>(p[0] << 8 | p[1]) : p[0]; }
	PageBytes tables;
	int* begin = nullptr;
	int* end = nullptr;
	// A large range of suffixes that share their first bytes, split by the next:
	// the part of byte c is [bounds[c], bounds[c + 1]). The large parts, marked in
	// `split`, are split again by the byte after, in nodes firstChild on, in order:
	// part c's is number rank[c] among them.
	struct Node {
		int firstChild;
		unsigned long long split[4];
		unsigned char rank[256];
		int bounds[257];
		int Child(int c) const
		{
			return split[c >> 6] >> (c & 63) & 1 ? firstChild + rank[c] : -1;
		}
	};
	static constexpr int kMaxKnown = 5; // bytes that the nodes tell at most
	std::vector<Node> nodes;            // no more than maxNodes
	size_t maxNodes = 0;
	int* nodeOf = nullptr; // of each two-byte range, or -1; null without nodes
	// shortRank[j]: the index in the suffix array of the suffix of j bytes (1 <= j < kMaxKnown),
	// -1 when it is not needed: it sorts before the other suffixes of its range.
	int shortRank[kMaxKnown] = {-1, -1, -1, -1, -1};
	PeriodicStretches oldStretches, newStretches;
};

} // namespace talvex::detail
