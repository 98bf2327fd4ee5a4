#include <Talvex/bsdiff/SuffixSort.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace talvex::detail {

namespace {

// Groups shorter than this are refined by repeated selection of the smallest key.
constexpr int kDirectLimit = 16;

void SplitDirect(int* I, int* V, int start, int length, int h)
{
	const int end = start + length;
	for(int k = start; k < end; k++) // keys sit at random places of V
		__builtin_prefetch(V + I[k] + h);
	for(int k = start, j; k < end; k += j) {
		j = 1;
		int x = V[I[k] + h];
		for(int i = 1; k + i < end; i++) {
			const int key = V[I[k + i] + h];
			if(key < x) {
				x = key;
				j = 0;
			}
			if(key == x) {
				std::swap(I[k + j], I[k + i]);
				j++;
			}
		}
		for(int i = 0; i < j; i++)
			V[I[k + i]] = k + j - 1;
		if(j == 1)
			I[k] = -1;
	}
}

} // namespace

// A three-way quicksort whose parts are finished strictly from front to back:
// keys read V of suffixes in this very group, so a part's new group numbers must
// be in place before any part behind it is compared. The parts still to do wait
// on an explicit stack rather than the call stack, which an old file of many
// distinct keys per group would otherwise exhaust.
void SuffixSortSplit(int* I, int* V, int start, int length, int h)
{
	struct Pending {
		int equalStart, equalEnd, end; // [equalStart, equalEnd) gets its number, then [equalEnd, end) is sorted
	};
	std::vector<Pending> pending;
	for(;;) {
		if(length < kDirectLimit) {
			SplitDirect(I, V, start, length, h);
		}
		else {
			const int end = start + length;
			const int x = V[I[start + length / 2] + h];
			int smaller = 0, equal = 0;
			for(int i = start; i < end; i++) {
				if(i + 16 < end)
					__builtin_prefetch(V + I[i + 16] + h);
				const int key = V[I[i] + h];
				smaller += key < x;
				equal += key == x;
			}
			const int jj = start + smaller;
			const int kk = jj + equal;
			int i = start, j = 0, k = 0;
			while(i < jj) {
				const int key = V[I[i] + h];
				if(key < x)
					i++;
				else if(key == x)
					std::swap(I[i], I[jj + j++]);
				else
					std::swap(I[i], I[kk + k++]);
			}
			while(jj + j < kk) {
				if(V[I[jj + j] + h] == x)
					j++;
				else
					std::swap(I[jj + j], I[kk + k++]);
			}
			pending.push_back({jj, kk, end});
			if(jj > start) {
				length = jj - start;
				continue;
			}
		}
		// The front part is done: number the equal part, then sort what follows it.
		bool resumed = false;
		while(!pending.empty() && !resumed) {
			const Pending p = pending.back();
			pending.pop_back();
			for(int i = p.equalStart; i < p.equalEnd; i++)
				V[I[i]] = p.equalEnd - 1;
			if(p.equalEnd - p.equalStart == 1)
				I[p.equalStart] = -1;
			if(p.end > p.equalEnd) {
				start = p.equalEnd;
				length = p.end - p.equalEnd;
				resumed = true;
			}
		}
		if(!resumed)
			return;
	}
}

void SuffixSort(int* I, int* V, const unsigned char* old, int n)
{
	int buckets[256] = {};
	for(int i = 0; i < n; i++)
		buckets[old[i]]++;
	for(int i = 1; i < 256; i++)
		buckets[i] += buckets[i - 1];
	for(int i = 255; i > 0; i--)
		buckets[i] = buckets[i - 1];
	buckets[0] = 0;

	for(int i = 0; i < n; i++)
		I[++buckets[old[i]]] = i;
	I[0] = n;
	for(int i = 0; i < n; i++)
		V[i] = buckets[old[i]];
	V[n] = 0;
	for(int i = 1; i < 256; i++)
		if(buckets[i] == buckets[i - 1] + 1)
			I[buckets[i]] = -1;
	I[0] = -1;

	// h is wider than int: it doubles once more after the last pass.
	for(long long h = 1; I[0] != -(n + 1); h += h) {
		int run = 0;
		int i = 0;
		while(i <= n) {
			if(I[i] < 0) {
				run -= I[i];
				i -= I[i];
			}
			else {
				if(run)
					I[i - run] = -run;
				const int length = V[I[i]] + 1 - i;
				SuffixSortSplit(I, V, i, length, static_cast<int>(h));
				i += length;
				run = 0;
			}
		}
		if(run)
			I[i - run] = -run;
	}

	for(int p = 0; p <= n; p++)
		I[V[p]] = p;
}

namespace {

// The word tricks below read bytes in little-endian order.
static_assert(std::endian::native == std::endian::little);

std::uint64_t Load64(const unsigned char* p)
{
	std::uint64_t v;
	std::memcpy(&v, p, 8);
	return v;
}

// memcmp's sign for `length` bytes. Most comparisons of the search differ within
// the first few bytes, where a call to memcmp costs more than the comparison.
int CompareBytes(const unsigned char* a, const unsigned char* b, int length)
{
	if(length >= 8) {
		const std::uint64_t x = Load64(a), y = Load64(b);
		if(x != y)
			return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
		return std::memcmp(a + 8, b + 8, static_cast<size_t>(length - 8));
	}
	for(int i = 0; i < length; i++)
		if(a[i] != b[i])
			return a[i] < b[i] ? -1 : 1;
	return 0;
}

} // namespace

int MatchLength(const unsigned char* a, int la, const unsigned char* b, int lb)
{
	const int limit = std::min(la, lb);
	int i = 0;
	// Eight bytes at a time; the first differing byte is the lowest set byte of the XOR.
	for(; i + 8 <= limit; i += 8) {
		const std::uint64_t diff = Load64(a + i) ^ Load64(b + i);
		if(diff)
			return i + __builtin_ctzll(diff) / 8;
	}
	while(i < limit && a[i] == b[i])
		i++;
	return i;
}

int MatchLengthBefore(const unsigned char* a, const unsigned char* b, int limit)
{
	int i = 0;
	// The byte nearest to a and b is the highest of each word: the count is the
	// XOR's leading zero bytes.
	for(; i + 8 <= limit; i += 8) {
		const std::uint64_t diff = Load64(a - i - 8) ^ Load64(b - i - 8);
		if(diff)
			return i + __builtin_clzll(diff) / 8;
	}
	while(i < limit && a[-i - 1] == b[-i - 1])
		i++;
	return i;
}

int SearchLongestMatch(const int* I, const unsigned char* old, int n, const unsigned char* newData, int m, int low,
                       int high, int* position)
{
	// The search is bound by memory latency: while one level compares, the
	// entries of I two levels down and the old bytes one level down, which the
	// search may need next whichever way it goes, are fetched already.
	while(high - low >= 2) {
		const int middle = low + (high - low) / 2;
		const int left = low + (middle - low) / 2, right = middle + (high - middle) / 2;
		__builtin_prefetch(I + low + (left - low) / 2);
		__builtin_prefetch(I + left + (middle - left) / 2);
		__builtin_prefetch(I + middle + (right - middle) / 2);
		__builtin_prefetch(I + right + (high - right) / 2);
		__builtin_prefetch(old + I[left]);
		__builtin_prefetch(old + I[right]);
		const int p = I[middle];
		if(CompareBytes(old + p, newData, std::min(n - p, m)) < 0)
			low = middle;
		else
			high = middle;
	}
	const int x = MatchLength(old + I[low], n - I[low], newData, m);
	const int y = MatchLength(old + I[high], n - I[high], newData, m);
	if(x > y) {
		*position = I[low];
		return x;
	}
	*position = I[high];
	return y;
}

} // namespace talvex::detail
