#include <Talvex/bsdiff/PatchScan.h>
#include <Talvex/bsdiff/SuffixSort.h>
#include <Talvex/bsdiff/WorkerThreads.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <future>
#include <optional>

namespace talvex::detail {

namespace {

// No chunk of the scan is smaller: a chunk costs the stretches that its scan
// takes before it meets the scan from the start. More chunks than threads would
// even out their costs, but a chunk inside one long stretch scans on to that
// stretch's end, and more of them would scan it over and over.
constexpr int kMinChunk = 1 << 20;

// Everything the scan does from one stretch on depends on these alone.
struct ScanState {
	int scan = 0, length = 0, position = 0;
	int lastScan = 0, lastPosition = 0, lastOffset = 0;
	bool operator==(const ScanState&) const = default;
};

// Where a search for a stretch end stopped: at a stretch end, or where it found
// a match that gives none and searches again from the match's end.
struct SearchEnd {
	bool stretch = false;
	int scan = 0, length = 0, position = 0;
};

// Positions [from, to), each searched, that all have the same match.
struct SameMatches {
	int from, to, length, position;
};

// The matches that a scan asks for: the match at a position depends on the
// position alone, so where a scan ahead searched the same positions, its
// answers are taken instead of searching again. A long stretch that several
// scans step through is then searched once. A scan ahead keeps its runs of
// equal matches at consecutive positions (most of a long stretch's positions
// have one), up to kMostRuns.
class Matches {
public:
	static constexpr size_t kMostRuns = size_t(1) << 16;

	explicit Matches(MatchFinder::Searcher& searcher)
		: searcher(searcher)
	{
	}

	// Keeps the runs of two or more positions in `into` from now on.
	void Record(std::vector<SameMatches>* into) { recorded = into; }
	// Ends the last run.
	void Flush()
	{
		if(recorded && run.to - run.from >= 2 && recorded->size() < kMostRuns)
			recorded->push_back(run);
		run = {};
	}
	// The runs (ascending) known for the positions [from, to), to be asked for
	// when the scan first gets there.
	void Know(std::function<const std::vector<SameMatches>*(int scan, int& from, int& to)> source)
	{
		known = std::move(source);
	}

	int Find(int scan, int* position)
	{
		if(known && (scan < knownFrom || scan >= knownTo)) {
			runs = known(scan, knownFrom, knownTo);
			at = 0;
		}
		if(runs) {
			while(at < runs->size() && (*runs)[at].to <= scan)
				at++;
			if(at < runs->size() && (*runs)[at].from <= scan) {
				*position = (*runs)[at].position;
				return (*runs)[at].length;
			}
		}
		const int length = searcher.Find(scan, position);
		if(recorded)
			Note(scan, length, *position);
		return length;
	}

	long long Searches() const { return searcher.Searches(); }

private:
	void Note(int scan, int length, int position)
	{
		if(scan < run.to)
			return; // asked again: the runs stay ascending
		if(scan == run.to && length == run.length && position == run.position) {
			run.to++;
			return;
		}
		Flush();
		run = {scan, scan + 1, length, position};
	}

	MatchFinder::Searcher& searcher;
	std::vector<SameMatches>* recorded = nullptr;
	SameMatches run{};
	std::function<const std::vector<SameMatches>*(int, int&, int&)> known;
	const std::vector<SameMatches>* runs = nullptr;
	int knownFrom = 0, knownTo = 0;
	size_t at = 0;
};

// The scan between stretches. Scores are 2 s - L: twice a count of up to 2^31 - 1
// bytes needs 64 bits.
class Scan : private ScanState {
public:
	Scan(Matches& finder, const unsigned char* old, int oldSize, const unsigned char* nw, int newSize,
	     const ScanState& from)
		: ScanState(from), finder(finder), old(old), oldSize(oldSize), nw(nw), newSize(newSize)
	{
	}

	const ScanState& State() const { return *this; }
	void Resume(const ScanState& state) { static_cast<ScanState&>(*this) = state; }

	bool AtEnd() const { return scan >= newSize; }
	// What the next search for a stretch end depends on, besides the files: where
	// it starts and the offset it scores the old file at.
	int Entry() const { return scan + length; }
	int Offset() const { return lastOffset; }

	// Searches from Entry() for a stretch end; with `stopAt`, gives up once the
	// search steps to it. The search's end, and whether it was one.
	bool Search(SearchEnd& end, int stopAt = INT_MAX)
	{
		end.stretch = FindStretchEnd(stopAt);
		end.scan = scan;
		end.length = length;
		end.position = position;
		return end.stretch;
	}
	// Takes the end of a search from the same Entry() and Offset() that another
	// scan made.
	void Resume(const SearchEnd& end)
	{
		scan = end.scan;
		length = end.length;
		position = end.position;
	}

	// After a search that found a stretch end: the stretch's triple.
	ControlTriple TakeStretch()
	{
		int forward = ForwardLength(), backward = BackwardLength();
		SplitOverlap(forward, backward);
		const ControlTriple triple = {forward, (scan - backward) - (lastScan + forward),
		                              (position - backward) - (lastPosition + forward)};
		lastScan = scan - backward;
		lastPosition = position - backward;
		lastOffset = position - scan;
		return triple;
	}

	// Scans on to the end of the next stretch and gives its triple; false at the
	// end of the new file, or when the scan has stepped to `stopAt` within a
	// stretch.
	bool Next(ControlTriple& triple, int stopAt = INT_MAX)
	{
		SearchEnd end;
		while(!AtEnd()) {
			if(!Search(end, stopAt)) {
				if(scan >= stopAt)
					return false;
				continue;
			}
			triple = TakeStretch();
			return true;
		}
		return false;
	}

private:
	bool OldMatchesAt(int at) const
	{
		return static_cast<long long>(at) + lastOffset < oldSize && old[at + lastOffset] == nw[at];
	}

	// Moves the scan past the current match to where a match beats the old
	// offset's by more than 8 bytes, or to the end; true when a stretch ends there.
	bool FindStretchEnd(int stopAt)
	{
		int oldScore = 0;
		scan += length;
		for(int scored = scan; scan < newSize; scan++) {
			if(scan >= stopAt)
				return false;
			length = finder.Find(scan, &position);
			for(; scored < scan + length; scored++)
				oldScore += OldMatchesAt(scored);
			if((length == oldScore && length != 0) || length > oldScore + 8)
				break;
			oldScore -= OldMatchesAt(scan);
		}
		return length != oldScore || scan == newSize;
	}

	// How far the last match carries on from the last stretch's end: where the
	// score 2 s - i (s equal bytes among the first i) is first at its highest.
	// The score rises by one for an equal byte and falls by one for another, so
	// a run of equal bytes is taken whole: only its end can be a new best.
	int ForwardLength() const
	{
		const int most = static_cast<int>(std::min<long long>(scan - lastScan, static_cast<long long>(oldSize) - lastPosition));
		int forward = 0;
		long long score = 0, best = 0;
		for(int i = 0; i < most;) {
			const int same = MatchLength(old + lastPosition + i, most - i, nw + lastScan + i, most - i);
			i += same;
			score += same;
			if(score > best) {
				best = score;
				forward = i;
			}
			if(i < most) { // the byte that differs
				i++;
				score--;
			}
		}
		return forward;
	}

	// How far the new match reaches back before the scan position, scored in the
	// same way, backwards.
	int BackwardLength() const
	{
		if(scan >= newSize)
			return 0;
		const int most = std::min(scan - lastScan, position);
		int backward = 0;
		long long score = 0, best = 0;
		for(int i = 0; i < most;) {
			const int same = MatchLengthBefore(old + position - i, nw + scan - i, most - i);
			i += same;
			score += same;
			if(score > best) {
				best = score;
				backward = i;
			}
			if(i < most) {
				i++;
				score--;
			}
		}
		return backward;
	}

	// Where the two reaches overlap, splits the overlap where it scores best.
	void SplitOverlap(int& forward, int& backward) const
	{
		if(lastScan + forward <= scan - backward)
			return;
		const int overlap = (lastScan + forward) - (scan - backward);
		int s = 0, best = 0, split = 0;
		for(int i = 0; i < overlap; i++) {
			if(nw[lastScan + forward - overlap + i] == old[lastPosition + forward - overlap + i])
				s++;
			if(nw[scan - backward + i] == old[position - backward + i])
				s--;
			if(s > best) {
				best = s;
				split = i + 1;
			}
		}
		forward += split - overlap;
		backward -= split;
	}

	Matches& finder;
	const unsigned char* old;
	int oldSize;
	const unsigned char* nw;
	int newSize;
};

// One stretch of a scan and the state after it.
struct Stretch {
	ControlTriple triple;
	ScanState after;
};

// The searches of a chunk's scan before its first stretch end, all at offset 0:
// where they started (the first few thousand), and where the last of them
// ended. A scan from the start that searches from one of these places at
// offset 0 ends where this one did, and need not search through the chunk
// itself: in one long stretch it would, and no stretch end would let it take
// the chunk over.
struct FirstSearches {
	static constexpr size_t kMostEntries = 4096;
	std::vector<int> entries; // ascending; empty when the scan gave up
	SearchEnd end;
};

struct ChunkScan {
	FirstSearches first;
	std::vector<Stretch> stretches;
	std::vector<SameMatches> same; // the runs of its matches
	long long searches = 0;        // positions it searched
};

// The scan of a chunk that starts at `from` as if a stretch had ended there:
// its first searches, up to a stretch end or one that starts at or past `to`,
// and its stretches, up to the first that ends at or past `to`. A stretch that
// goes on past `giveUp` is left: the scans of the chunks behind are in it too.
void ScanAheadFrom(Matches& matches, const unsigned char* old, int oldSize, const unsigned char* nw, int newSize,
                   int from, int to, int giveUp, ChunkScan& chunk)
{
	ScanState start;
	start.scan = start.lastScan = from;
	Scan scan(matches, old, oldSize, nw, newSize, start);
	FirstSearches& first = chunk.first;
	while(!scan.AtEnd()) {
		if(first.entries.size() < FirstSearches::kMostEntries)
			first.entries.push_back(scan.Entry());
		if(scan.Search(first.end, giveUp))
			break;
		if(scan.State().scan >= giveUp) { // stopped inside the search
			first.entries.clear();
			return;
		}
		if(scan.Entry() >= to)
			return; // no stretch of its own
	}
	chunk.stretches.push_back({scan.TakeStretch(), scan.State()});
	ControlTriple triple;
	while(scan.State().scan < to && scan.Next(triple, giveUp))
		chunk.stretches.push_back({triple, scan.State()});
}

// The same on a searcher of its own, keeping the runs of equal matches.
ChunkScan ScanAhead(const MatchFinder& finder, const unsigned char* old, int oldSize, const unsigned char* nw,
                    int newSize, int from, int to, int giveUp)
{
	MatchFinder::Searcher searcher(finder);
	Matches matches(searcher);
	ChunkScan chunk;
	matches.Record(&chunk.same);
	ScanAheadFrom(matches, old, oldSize, nw, newSize, from, to, giveUp, chunk);
	matches.Flush();
	chunk.searches = matches.Searches();
	return chunk;
}

// The chunks scanned ahead by worker threads, each taking the next chunk not yet
// taken, and met by the scan from the start in order.
class ChunksAhead {
public:
	ChunksAhead(const MatchFinder& finder, const unsigned char* old, int oldSize, const unsigned char* nw,
	            int newSize, int chunks)
		: finder(finder), old(old), oldSize(oldSize), nw(nw), newSize(newSize),
		  starts(static_cast<size_t>(chunks) + 1), scanned(static_cast<size_t>(chunks)),
		  ahead(static_cast<size_t>(chunks)), results(static_cast<size_t>(chunks))
	{
		for(int k = 0; k <= chunks; k++)
			starts[static_cast<size_t>(k)] = static_cast<int>(static_cast<long long>(newSize) * k / chunks);
		for(size_t k = 1; k < ahead.size(); k++)
			ahead[k] = scanned[k].get_future();
		// Fewer threads when no more can be had; with none, the scan goes through every chunk.
		for(int w = std::min(WorkerThreads(), chunks - 1); w > 0; w--) {
			auto started = StartThread([this] { Work(); });
			if(!started)
				break;
			workers.push_back(std::move(*started));
		}
	}

	~ChunksAhead()
	{
		stop = true;
		workers.clear(); // waits for the threads
	}

	// After a stretch of the scan from the start: when its state is one that a
	// chunk reached, appends that chunk's later stretches, moves the state to its
	// last one and is true.
	bool Join(ScanState& state, std::vector<ControlTriple>& triples)
	{
		// The stretches of chunk k all end at or past its start.
		while(next < ahead.size() && state.scan >= starts[next]) {
			if(!fetched) {
				stretches = workers.empty() ? std::vector<Stretch>() : std::move(Result(next).stretches);
				at = 0;
				fetched = true;
			}
			if(!stretches.empty() && stretches.back().after.scan >= state.scan)
				break;
			Pass();
		}
		if(next >= ahead.size() || !fetched)
			return false;
		while(stretches[at].after.scan < state.scan)
			at++;
		if(!(stretches[at].after == state))
			return false;
		for(size_t i = at + 1; i < stretches.size(); i++)
			triples.push_back(stretches[i].triple);
		state = stretches.back().after;
		Pass();
		return true;
	}

	// Before the scan from the start searches from `entry` at `offset`: where a
	// chunk's first searches started there, gives where they ended and is true.
	bool Jump(int entry, int offset, SearchEnd& end)
	{
		if(workers.empty() || offset != 0)
			return false;
		// The first searches of chunk k all start at or past its start.
		for(; jumpNext < ahead.size() && entry >= starts[jumpNext]; jumpNext++) {
			const std::vector<int>& entries = Result(jumpNext).first.entries;
			if(!entries.empty() && entry <= entries.back())
				break;
		}
		if(jumpNext >= ahead.size() || entry < starts[jumpNext])
			return false;
		const FirstSearches& first = Result(jumpNext).first;
		if(!std::binary_search(first.entries.begin(), first.entries.end(), entry))
			return false;
		end = first.end;
		jumpNext++;
		return true;
	}

	// The runs of equal matches that the chunk holding `scan` found; [from, to)
	// receives the chunk's positions. Null for the first chunk, or when no
	// chunk is scanned ahead.
	const std::vector<SameMatches>* SameMatchesAt(int scan, int& from, int& to)
	{
		if(workers.empty()) {
			from = 0;
			to = INT_MAX;
			return nullptr;
		}
		const size_t k = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), scan) - starts.begin()) - 1;
		from = starts[k];
		to = k + 1 < starts.size() ? starts[k + 1] : INT_MAX;
		return k == 0 || k >= ahead.size() ? nullptr : &Result(k).same;
	}

	// Stops the threads once their chunks are done; the positions that they searched.
	long long Stop()
	{
		stop = true;
		workers.clear(); // waits for the threads
		return searchedAhead;
	}

private:
	ChunkScan& Result(size_t k)
	{
		if(!results[k])
			results[k] = ahead[k].get();
		return *results[k];
	}

	void Work()
	{
		for(size_t k; !stop && (k = taken++) < scanned.size();) {
			try {
				// A chunk's scan gives up on a stretch that runs on an eighth of a
				// chunk past its end: the scans of the chunks behind step through
				// that stretch as well, and a chunk wholly inside it is scanned in
				// vain by all but one of them.
				const int giveUp = k + 1 < starts.size() ? starts[k + 1] + (starts[k + 1] - starts[k]) / 8 : INT_MAX;
				ChunkScan chunk = ScanAhead(finder, old, oldSize, nw, newSize, starts[k], starts[k + 1], giveUp);
				searchedAhead += chunk.searches;
				scanned[k].set_value(std::move(chunk));
			}
			catch(...) { // std::bad_alloc, for the scan from the start to throw
				scanned[k].set_exception(std::current_exception());
			}
		}
	}

	void Pass()
	{
		next++;
		fetched = false;
		stretches.clear();
	}

	const MatchFinder& finder;
	const unsigned char* old;
	int oldSize;
	const unsigned char* nw;
	int newSize;
	std::vector<int> starts;
	// The scan-ahead of each chunk but the first, as the workers finish them.
	std::vector<std::promise<ChunkScan>> scanned;
	std::vector<std::future<ChunkScan>> ahead;
	std::vector<std::optional<ChunkScan>> results; // of the chunks asked for
	size_t jumpNext = 1;                           // the first chunk whose first searches may still be met
	std::atomic<size_t> taken = 1;
	std::atomic<long long> searchedAhead = 0;
	std::atomic<bool> stop = false;
	size_t next = 1; // the first chunk not yet passed
	bool fetched = false;
	std::vector<Stretch> stretches; // of chunk `next`, once fetched
	size_t at = 0;                  // the first of them that may still be met
	// Last, so that they end first; a task waits for its thread.
	std::vector<Task<void>> workers;
};

} // namespace

int ScanChunks(int newSize) { return std::clamp(newSize / kMinChunk, 1, WorkerThreads()); }

std::vector<ControlTriple> ScanStretches(const MatchFinder& finder, const unsigned char* old, int oldSize,
                                         const unsigned char* nw, int newSize, int chunks, ScanCounts* counts)
{
	chunks = std::clamp(chunks, 1, std::max(newSize, 1));
	ChunksAhead ahead(finder, old, oldSize, nw, newSize, chunks);
	MatchFinder::Searcher searcher(finder);
	Matches matches(searcher);
	matches.Know([&ahead](int at, int& from, int& to) { return ahead.SameMatchesAt(at, from, to); });
	Scan scan(matches, old, oldSize, nw, newSize, ScanState());
	std::vector<ControlTriple> triples;
	int chunksJoined = 0;
	SearchEnd end;
	while(!scan.AtEnd()) {
		if(ahead.Jump(scan.Entry(), scan.Offset(), end)) {
			scan.Resume(end);
			chunksJoined++;
		}
		else
			scan.Search(end);
		if(!end.stretch)
			continue;
		triples.push_back(scan.TakeStretch());
		ScanState state = scan.State();
		bool moved = false;
		while(ahead.Join(state, triples)) {
			chunksJoined++;
			moved = true;
		}
		if(moved)
			scan.Resume(state);
	}
	if(counts) {
		counts->joined = chunksJoined;
		counts->searches = matches.Searches() + ahead.Stop();
	}
	return triples;
}

} // namespace talvex::detail
