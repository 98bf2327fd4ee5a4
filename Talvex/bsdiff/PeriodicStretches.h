#pragma once
// The long periodic stretches of a file, for the match search to step over;
// internal.
#include <cstdint>
#include <vector>

namespace talvex::detail {

// Stretches where the bytes repeat with a period of up to kMaxPeriod bytes:
// "aaaa", "abab...", a block written over and over. Each is kept as its period
// q and the positions [from, to) where data[j] == data[j - q] holds, with `to`
// where that first fails (or the file ends). Not every periodic stretch is
// found, but every one listed ends exactly where its period breaks, which is
// what makes stepping over it exact.
class PeriodicStretches {
public:
	static constexpr int kMaxPeriod = 4096;

	struct Stretch {
		int from, to, period;
	};

	PeriodicStretches(const unsigned char* data, int size);

	// The stretch holding `position`, or null.
	const Stretch* At(int position) const
	{
		const auto block = static_cast<unsigned>(position) >> kBlockBits;
		if(!(touched[block >> 6] >> (block & 63) & 1))
			return nullptr;
		return Find(position);
	}

private:
	static constexpr int kBlockBits = 6;

	int FindPeriod(int at) const;
	void Add(int from, int to, int period);
	const Stretch* Find(int position) const;

	const unsigned char* data;
	int size;
	std::vector<Stretch> stretches; // by position, disjoint
	// One bit per 64-byte block that a stretch reaches into: most lookups end there.
	std::vector<std::uint64_t> touched;
};

} // namespace talvex::detail
