#include "PatchFixture.h"

#include <Talvex/bsdiff/SuffixSort.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace talvex::detail;
using patchtest::Repeat;
using patchtest::String;

namespace {

std::vector<int> Sorted(const String& data)
{
	const int n = static_cast<int>(data.size());
	std::vector<int> I(n + 1), V(n + 1);
	SuffixSort(I.data(), V.data(), reinterpret_cast<const unsigned char*>(data.data()), n);
	return I;
}

// Unsigned byte order, shorter suffix first when one is a prefix of the other.
std::vector<int> NaiveSorted(const String& data)
{
	std::vector<int> I(data.size() + 1);
	std::iota(I.begin(), I.end(), 0);
	auto u = [&](size_t p) { return std::basic_string_view<unsigned char>(
								 reinterpret_cast<const unsigned char*>(data.data()) + p, data.size() - p); };
	std::sort(I.begin(), I.end(), [&](int a, int b) { return u(a) < u(b); });
	return I;
}

TEST(SuffixSort, MatchesANaiveSortOnAwkwardInputs)
{
	std::mt19937 rng(7);
	const struct {
		const char* name;
		String data;
	} rows[] = {
		{"empty", ""},
		{"one byte", "x"},
		{"lone zero byte", String("a\0b", 3)},
		{"high bytes after 0x7F", "\x7F\x80\xFF\x01\x80\x7F"},
		{"periodic, long groups", Repeat("abcab", 400)},
		{"two letters, deep doubling", Repeat("ab", 700) + "a" + Repeat("ab", 700)},
		{"small alphabet, groups of 16 and more", patchtest::RandomBytes(rng, 5000, 3)},
		{"full alphabet", patchtest::RandomBytes(rng, 5000)},
		{"random blocks repeated", [&] { String b = patchtest::RandomBytes(rng, 300); return b + b + "z" + b + b; }()},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(Sorted(row.data), NaiveSorted(row.data));
	}
}

TEST(SuffixSort, OneRepeatedByteSortsShortestFirst)
{
	std::vector<int> expected(1001);
	std::iota(expected.rbegin(), expected.rend(), 0); // 1000, 999, ..., 0
	EXPECT_EQ(Sorted(String(1000, '\0')), expected);
}

// The search is bsdiff's: it reports a real match, and a run copied from the old
// file is found whole, though a shorter suffix that prefixes the probe may hide a
// longer match elsewhere, so it is not always the longest one.
TEST(SearchLongestMatch, ReportsARealMatchAndFindsCopiedRuns)
{
	std::mt19937 rng(11);
	const String old = patchtest::RandomBytes(rng, 3000, 4);
	const std::vector<int> I = Sorted(old);
	auto o = reinterpret_cast<const unsigned char*>(old.data());
	for(int trial = 0; trial < 200; trial++) {
		const bool copied = trial % 2;
		const String probe = copied ? old.substr(rng() % 2900, 40) + "zz" : patchtest::RandomBytes(rng, 30, 4);
		auto p = reinterpret_cast<const unsigned char*>(probe.data());
		int position = -1;
		const int length = SearchLongestMatch(I.data(), o, static_cast<int>(old.size()), p,
		                                      static_cast<int>(probe.size()), 0, static_cast<int>(old.size()), &position);
		ASSERT_GE(position, 0);
		ASSERT_EQ(MatchLength(o + position, static_cast<int>(old.size()) - position, p, static_cast<int>(probe.size())),
		          length);
		if(copied) {
			ASSERT_EQ(length, 40) << trial;
		}
	}
}

TEST(SearchLongestMatch, EdgeCases)
{
	int position = -1;
	const std::vector<int> empty = Sorted("");
	const unsigned char none[1] = {0};
	EXPECT_EQ(SearchLongestMatch(empty.data(), none, 0, reinterpret_cast<const unsigned char*>("abc"), 3, 0, 0, &position), 0);
	EXPECT_EQ(position, 0);

	// "ab" occurs at 0 and 3 ("abxab"): sorted suffixes are "", "ab", "abxab", ...
	// so the search ends between I[1] = 3 and I[2] = 0, equally long: the higher index wins.
	const String old = "abxab";
	const std::vector<int> I = Sorted(old);
	ASSERT_EQ(I[1], 3);
	ASSERT_EQ(I[2], 0);
	EXPECT_EQ(SearchLongestMatch(I.data(), reinterpret_cast<const unsigned char*>(old.data()), 5,
	                             reinterpret_cast<const unsigned char*>("ab"), 2, 1, 2, &position),
	          2);
	EXPECT_EQ(position, 0);
}

TEST(MatchLength, StopsAtFirstDifferenceOrShorterEnd)
{
	auto u = [](const char* s) { return reinterpret_cast<const unsigned char*>(s); };
	EXPECT_EQ(MatchLength(u("abcdef"), 6, u("abc"), 3), 3);
	EXPECT_EQ(MatchLength(u("abc"), 3, u("abcdef"), 6), 3);
	EXPECT_EQ(MatchLength(u("abc"), 3, u(""), 0), 0);
	EXPECT_EQ(MatchLength(u("abXdef"), 6, u("abcdef"), 6), 2);

	// Long ranges are compared a word at a time: a difference at any byte of a
	// word, and a shorter end inside one, must still count exactly.
	const String a = "0123456789abcdefghijklmnopqrstuv";
	for(int at = 0; at < 32; at++) {
		SCOPED_TRACE(testing::Message() << "at " << at);
		String b = a;
		b[static_cast<size_t>(at)] = '#';
		EXPECT_EQ(MatchLength(u(a.c_str()), 32, u(b.c_str()), 32), at);
		EXPECT_EQ(MatchLength(u(a.c_str()), 32, u(b.c_str()), at + 1), at);
		EXPECT_EQ(MatchLength(u(a.c_str()), 32, u(a.c_str()), at), at) << "identical, shorter end";
	}
}

} // namespace
