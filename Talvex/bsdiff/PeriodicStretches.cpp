#include <Talvex/bsdiff/PeriodicStretches.h>
#include <Talvex/bsdiff/SuffixSort.h>

#include <algorithm>
#include <cstring>
#include <string.h>

namespace talvex::detail {

namespace {

// Bytes that must repeat for a period to be taken at a probe.
constexpr int kProbe = 64;
// Shorter stretches are compared byte by byte; they cost no more than their length.
constexpr int kMinStretch = 64;
// Positions between probes: a stretch much longer than this is found.
constexpr int kProbeStep = 1024;
// Earlier repeats of a probe's first bytes that are tried as its period.
constexpr int kCandidates = 8;

} // namespace

PeriodicStretches::PeriodicStretches(const unsigned char* data, int size)
	: data(data), size(size), touched((static_cast<size_t>(size) >> kBlockBits) / 64 + 1)
{
	// Runs of one byte value, all of them, and the runs of longer periods that the
	// probes between them find.
	std::vector<Stretch> found;
	for(int i = 0; i < size;) {
		int j = i + 1;
		while(j < size && data[j] == data[i])
			j++;
		if(j - i > kMinStretch)
			found.push_back({i + 1, j, 1});
		i = j;
	}
	const size_t runs = found.size();
	for(int at = 0, run = 0; at + kProbe < size;) {
		while(static_cast<size_t>(run) < runs && found[static_cast<size_t>(run)].to <= at)
			run++;
		if(static_cast<size_t>(run) < runs && found[static_cast<size_t>(run)].from <= at + 1) {
			at = found[static_cast<size_t>(run)].to; // inside a run of one byte
			continue;
		}
		const int period = FindPeriod(at);
		if(period == 0) {
			at += kProbeStep;
			continue;
		}
		// The period holds from at + period on, and may have begun since the probe before.
		const int to = at + period + MatchLength(data + at + period, size - at - period, data + at, size - at - period);
		int from = at + period;
		const int floor = std::max(period, at - kProbeStep);
		while(from > floor && data[from - 1] == data[from - 1 - period])
			from--;
		found.push_back({from, to, period});
		at = to;
	}
	// Where stretches overlap, the later one starts behind the earlier one's end:
	// a stretch may begin late, but must end where its period breaks.
	std::sort(found.begin(), found.end(), [](const Stretch& a, const Stretch& b) { return a.from < b.from; });
	int covered = 0;
	for(Stretch stretch : found) {
		stretch.from = std::max(stretch.from, covered);
		if(stretch.from < stretch.to)
			Add(stretch.from, stretch.to, stretch.period);
		covered = std::max(covered, stretch.to);
	}
}

// The smallest period that the kProbe bytes at `at` repeat with, or 0.
int PeriodicStretches::FindPeriod(int at) const
{
	const int most = std::min(kMaxPeriod, size - at - kProbe);
	const unsigned char* probe = data + at;
	const unsigned char* from = probe + 1;
	for(int tried = 0; tried < kCandidates; tried++) {
		const unsigned char* end = probe + most + 8;
		const auto* found = static_cast<const unsigned char*>(memmem(from, static_cast<size_t>(end - from), probe, 8));
		if(!found)
			return 0;
		const int period = static_cast<int>(found - probe);
		if(std::memcmp(found, probe, kProbe) == 0)
			return period;
		from = found + 1;
	}
	return 0;
}

void PeriodicStretches::Add(int from, int to, int period)
{
	stretches.push_back({from, to, period});
	for(int block = from >> kBlockBits; block <= (to - 1) >> kBlockBits; block++)
		touched[static_cast<size_t>(block) >> 6] |= std::uint64_t(1) << (block & 63);
}

const PeriodicStretches::Stretch* PeriodicStretches::Find(int position) const
{
	const auto after = std::upper_bound(stretches.begin(), stretches.end(), position,
	                                    [](int p, const Stretch& stretch) { return p < stretch.from; });
	if(after == stretches.begin())
		return nullptr;
	const Stretch& stretch = *(after - 1);
	return position < stretch.to ? &stretch : nullptr;
}

} // namespace talvex::detail
