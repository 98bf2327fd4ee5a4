#include <Talvex/bsdiff/PatchScan.h>

namespace talvex::detail {

namespace {

// The scan state between stretches. Scores are 2 s - L: twice a count of up to
// 2^31 - 1 bytes needs 64 bits.
class Scan {
public:
	Scan(MatchFinder& finder, const unsigned char* old, int oldSize, const unsigned char* nw, int newSize)
		: finder(finder), old(old), oldSize(oldSize), nw(nw), newSize(newSize)
	{
	}

	std::vector<ControlTriple> Run()
	{
		std::vector<ControlTriple> triples;
		while(scan < newSize) {
			if(!FindStretchEnd())
				continue;
			int forward = ForwardLength(), backward = BackwardLength();
			SplitOverlap(forward, backward);
			triples.push_back({forward, (scan - backward) - (lastScan + forward),
			                   (position - backward) - (lastPosition + forward)});
			lastScan = scan - backward;
			lastPosition = position - backward;
			lastOffset = position - scan;
		}
		return triples;
	}

private:
	bool OldMatchesAt(int at) const
	{
		return static_cast<long long>(at) + lastOffset < oldSize && old[at + lastOffset] == nw[at];
	}

	// Moves the scan past the current match to where a match beats the old
	// offset's by more than 8 bytes, or to the end; true when a stretch ends there.
	bool FindStretchEnd()
	{
		int oldScore = 0;
		scan += length;
		for(int scored = scan; scan < newSize; scan++) {
			length = finder.Find(scan, &position);
			for(; scored < scan + length; scored++)
				oldScore += OldMatchesAt(scored);
			if((length == oldScore && length != 0) || length > oldScore + 8)
				break;
			oldScore -= OldMatchesAt(scan);
		}
		return length != oldScore || scan == newSize;
	}

	// How far the last match carries on from the last stretch's end.
	int ForwardLength() const
	{
		int forward = 0;
		for(int i = 0, s = 0, best = 0; lastScan + i < scan && lastPosition + i < oldSize;) {
			if(old[lastPosition + i] == nw[lastScan + i])
				s++;
			i++;
			if(2LL * s - i > 2LL * best - forward) {
				best = s;
				forward = i;
			}
		}
		return forward;
	}

	// How far the new match reaches back before the scan position.
	int BackwardLength() const
	{
		int backward = 0;
		if(scan < newSize) {
			for(int i = 1, s = 0, best = 0; scan >= lastScan + i && position >= i; i++) {
				if(old[position - i] == nw[scan - i])
					s++;
				if(2LL * s - i > 2LL * best - backward) {
					best = s;
					backward = i;
				}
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

	MatchFinder& finder;
	const unsigned char* old;
	int oldSize;
	const unsigned char* nw;
	int newSize;
	int scan = 0, length = 0, position = 0;
	int lastScan = 0, lastPosition = 0, lastOffset = 0;
};

} // namespace

std::vector<ControlTriple> ScanStretches(MatchFinder& finder, const unsigned char* old, int oldSize,
                                         const unsigned char* nw, int newSize)
{
	return Scan(finder, old, oldSize, nw, newSize).Run();
}

} // namespace talvex::detail
