// The fast suffix array and search against the plain ones they stand in for.
#include "PatchFixture.h"

#include <Talvex/bsdiff/MatchFinder.h>
#include <Talvex/bsdiff/SuffixSort.h>

#include <gtest/gtest.h>

using namespace talvex::detail;
using patchtest::RandomBytes;
using patchtest::Repeat;
using patchtest::String;

namespace {

const unsigned char* Bytes(const String& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::vector<int> ReferenceSort(const String& data)
{
	const int n = static_cast<int>(data.size());
	std::vector<int> I(n + 1), V(n + 1);
	SuffixSort(I.data(), V.data(), Bytes(data), n);
	return I;
}

// Old files that stress the sort and the search: runs of one byte (long and
// short, at the ends), periods, small alphabets, and ranges of thousands of
// suffixes sharing their first two bytes.
std::vector<std::pair<const char*, String>> AwkwardFiles()
{
	std::mt19937 rng(17);
	const String block = RandomBytes(rng, 500), unit64 = RandomBytes(rng, 64), unit4096 = RandomBytes(rng, 4096);
	return {
		{"empty", ""},
		{"one byte", "q"},
		{"two bytes", "qq"},
		{"zero run", String(5000, '\0')},
		{"zero run with an island", String(3000, '\0') + "ABCDE" + String(3000, '\0')},
		{"runs of several bytes and lengths",
	     String(70, 'a') + String(64, 'b') + String(63, 'a') + String(2000, '\xFF') + "x" + String(65, 'a')},
		{"period two", Repeat("ab", 3000)},
		{"period seven with a break", Repeat("abcdefg", 500) + "!" + Repeat("abcdefg", 500)},
		{"period three, then period two", Repeat("abc", 1500) + Repeat("ab", 1500)},
		{"period 64 with breaks", Repeat(unit64, 60) + "!" + Repeat(unit64, 30) + unit64.substr(0, 20) + Repeat(unit64, 10)},
		{"period 4096", Repeat(unit4096, 2) + unit4096.substr(0, 1500)},
		{"small alphabet", RandomBytes(rng, 8000, 3)},
		{"full alphabet", RandomBytes(rng, 8000)},
		{"repeated random blocks", block + block + "z" + block + block.substr(0, 250) + block},
		{"large two-byte ranges", [&] {
			 String s;
			 for(int i = 0; i < 3000; i++)
				 s += String("\0\0", 2) + static_cast<char>(rng() % 4) + static_cast<char>(rng() % 256);
			 return s + String("\0", 1);
		 }()},
		{"ends in the pair that fills a large range", Repeat(String("\0\0\1", 3), 2500) + String("\0\0", 2)},
		{"ends in three bytes of a large range", Repeat(String("\0\0\1", 3), 2500) + String("\0\0\1", 3)},
	};
}

TEST(BuildSuffixArray, GivesTheArrayOfThePrefixDoublingSort)
{
	for(const auto& [name, data] : AwkwardFiles()) {
		SCOPED_TRACE(name);
		std::vector<int> I(data.size() + 1);
		ASSERT_TRUE(BuildSuffixArray(I.data(), Bytes(data), static_cast<int>(data.size())));
		EXPECT_EQ(I, ReferenceSort(data));
	}
}

// Every position of each new file, asked in scan order and, for the batches
// searched ahead, out of order too: the same length and position every time.
TEST(MatchFinder, AnswersAsThePlainSearchAtEveryPosition)
{
	std::mt19937 rng(29);
	for(const auto& [name, old] : AwkwardFiles()) {
		const int n = static_cast<int>(old.size());
		std::vector<int> I(old.size() + 1);
		ASSERT_TRUE(BuildSuffixArray(I.data(), Bytes(old), n));
		const String mixed = old.substr(old.size() / 3) + RandomBytes(rng, 50, 4) + old.substr(0, old.size() / 2);
		// Periods that run on past the old file's and break elsewhere, and a period
		// of 4096 whose unit differs in one byte from the old file's.
		String changed = old + old.substr(0, old.size() / 2);
		for(size_t k = 2000; k < changed.size(); k += 4096)
			changed[k] ^= 1;
		const std::pair<const char*, String> probes[] = {
			{"the old file itself", old},
			{"a shifted, edited copy", mixed},
			{"a longer copy with a byte changed every 4096", changed},
			{"zeros and a tail", String(4000, '\0') + "ABC" + String(3, '\0')},
			{"runs longer than the old file's", String(7000, 'a') + String(6000, '\0')},
			{"one byte", "a"},
		};
		// These files are small: grouped by their first byte, and by pairs as large files are.
		for(const auto& [probeName, nw] : probes)
			for(const int pairsFrom : {MatchFinder::kPairsFrom, 0}) {
				SCOPED_TRACE(testing::Message() << name << ", new: " << probeName << (pairsFrom ? "" : ", by pairs"));
				const int m = static_cast<int>(nw.size());
				const MatchFinder finder(I.data(), Bytes(old), n, Bytes(nw), m, pairsFrom);
				MatchFinder::Searcher searcher(finder);
				std::vector<int> order(static_cast<size_t>(m));
				for(int i = 0; i < m; i++)
					order[static_cast<size_t>(i)] = i;
				for(int i = 0; i < m; i += 97) // jumps forward and back among the scan-order asks
					std::swap(order[static_cast<size_t>(i)], order[rng() % order.size()]);
				for(int scan : order) {
					int expectedPosition = -1, position = -2;
					const int expected =
						SearchLongestMatch(I.data(), Bytes(old), n, Bytes(nw) + scan, m - scan, 0, n, &expectedPosition);
					ASSERT_EQ(searcher.Find(scan, &position), expected) << "at " << scan;
					ASSERT_EQ(position, expectedPosition) << "at " << scan;
				}
			}
	}
}

// In a periodic stretch the scan asks for one position per period: the
// positions searched ahead follow that step, so few are searched for nothing.
TEST(MatchFinder, SearchesAheadAtTheStepOfTheAsks)
{
	const String old = Repeat("abcdefg", 3000);
	const String nw = old.substr(0, 10000) + "ABCDE" + old.substr(10000);
	const int n = static_cast<int>(old.size()), m = static_cast<int>(nw.size());
	std::vector<int> I(old.size() + 1);
	ASSERT_TRUE(BuildSuffixArray(I.data(), Bytes(old), n));
	const MatchFinder finder(I.data(), Bytes(old), n, Bytes(nw), m);
	for(const int step : {1, 2, 4, 7, 16}) {
		SCOPED_TRACE(testing::Message() << "every " << step << " bytes");
		MatchFinder::Searcher searcher(finder);
		long long asks = 0;
		for(int scan = 0; scan < m; scan += step, asks++) {
			int expectedPosition = -1, position = -2;
			const int expected =
				SearchLongestMatch(I.data(), Bytes(old), n, Bytes(nw) + scan, m - scan, 0, n, &expectedPosition);
			ASSERT_EQ(searcher.Find(scan, &position), expected) << "at " << scan;
			ASSERT_EQ(position, expectedPosition) << "at " << scan;
		}
		EXPECT_LE(searcher.Searches(), asks + 32);
	}
}

} // namespace
