#pragma once
// Suffix sorting and longest-match search behind MakeBinaryPatch; internal.
namespace talvex::detail {

// Sorts the n + 1 suffixes of old (the empty one included) into I, smallest
// first, by Larsson-Sadakane prefix doubling. V (n + 1 entries) is working
// storage; on return it is the inverse of I. Bytes compare unsigned.
void SuffixSort(int* I, int* V, const unsigned char* old, int n);

// Refines the group of `length` entries of I from `start` by the key V[I[k] + h].
void SuffixSortSplit(int* I, int* V, int start, int length, int h);

// Binary search over the sorted suffixes I[low..high] for the longest prefix of
// new (length m) that occurs in old (length n). Returns its length; *position
// receives its start in old. Between two final candidates of equal length the
// one at the higher index of I wins.
int SearchLongestMatch(const int* I, const unsigned char* old, int n, const unsigned char* newData, int m, int low,
                       int high, int* position);

// Number of equal leading bytes of a (length la) and b (length lb).
int MatchLength(const unsigned char* a, int la, const unsigned char* b, int lb);

// Number of equal bytes just before a and b, counted backwards, at most `limit`.
int MatchLengthBefore(const unsigned char* a, const unsigned char* b, int limit);

} // namespace talvex::detail
