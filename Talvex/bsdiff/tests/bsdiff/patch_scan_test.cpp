// The scan cut into chunks scanned ahead on threads against the scan on one thread.
#include "PatchFixture.h"

#include <Talvex/bsdiff/MatchFinder.h>
#include <Talvex/bsdiff/PatchScan.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace talvex::detail;
using patchtest::RandomBytes;
using patchtest::String;

namespace {

const unsigned char* Bytes(const String& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

struct ScanResult {
	std::vector<std::vector<int>> triples; // as rows, for readable failures
	int joined = 0;
	long long searches = 0;
};

ScanResult ScanInChunks(const String& old, const String& nw, int chunks)
{
	const int n = static_cast<int>(old.size()), m = static_cast<int>(nw.size());
	std::vector<int> I(old.size() + 1);
	EXPECT_TRUE(BuildSuffixArray(I.data(), Bytes(old), n));
	const MatchFinder finder(I.data(), Bytes(old), n, Bytes(nw), m);
	ScanResult result;
	ScanCounts counts;
	for(const ControlTriple& t : ScanStretches(finder, Bytes(old), n, Bytes(nw), m, chunks, &counts))
		result.triples.push_back({t.diff, t.extra, t.step});
	result.joined = counts.joined;
	result.searches = counts.searches;
	return result;
}

// Code-like data: instructions from a small set, each with a 4-byte address.
// The next release inserts code now and then, and every address behind an
// insertion moves, as in a relinked program.
std::pair<String, String> ProgramLikePair(std::mt19937& rng, int instructions)
{
	std::vector<String> opcodes;
	for(int i = 0; i < 40; i++)
		opcodes.push_back(RandomBytes(rng, 1 + rng() % 6));
	String old, nw;
	unsigned shift = 0;
	for(int i = 0; i < instructions; i++) {
		if(i % 2000 == 1999) {
			const String inserted = RandomBytes(rng, 50 + rng() % 400);
			nw += inserted;
			shift += static_cast<unsigned>(inserted.size());
		}
		const String& op = opcodes[rng() % opcodes.size()];
		const unsigned address = static_cast<unsigned>(old.size()) + rng() % 4096;
		char bytes[4], moved[4];
		const unsigned movedAddress = address + shift;
		std::memcpy(bytes, &address, 4);
		std::memcpy(moved, &movedAddress, 4);
		old += op + String(bytes, 4);
		nw += op + String(moved, 4);
	}
	return {old, nw};
}

// Whatever the count of chunks, the scan gives the triples of one scan from the
// start; the pairs are chosen so that chunks are taken over (the edited pairs)
// or never met (identical files, where the guessed state of a chunk keeps a
// different match length to the end).
TEST(ScanStretches, ChunksScannedAheadGiveTheTriplesOfOneScan)
{
	std::mt19937 rng(5);
	const String random = RandomBytes(rng, 300000);
	String edited = random;
	for(int i = 0; i < 300; i++)
		edited[rng() % edited.size()] = static_cast<char>(rng());
	edited.insert(1000, RandomBytes(rng, 777));
	edited.erase(150000, 3000);
	const auto [program, nextRelease] = ProgramLikePair(rng, 60000);
	const String zeros(200000, '\0');
	const String zerosWithInsert = String(100000, '\0') + "ABCDE" + String(100000, '\0');
	String period3;
	while(period3.size() < 180000)
		period3 += "xyz";
	struct Case {
		const char* name;
		String old, nw;
		bool joins; // whether chunks are expected to be taken over
	};
	const Case cases[] = {
		{"random bytes with edits", random, edited, true},
		{"unrelated random files", RandomBytes(rng, 50000), RandomBytes(rng, 80000), true},
		{"program-like releases", program, nextRelease, true},
		{"a run of zeros with an insertion", zeros, zerosWithInsert, true},
		{"a run of zeros behind edited data", random + zeros, edited + zerosWithInsert, true},
		{"period-3 data with an insertion", period3, period3.substr(0, 90000) + "ABCDE" + period3.substr(90000), false},
		{"runs of several bytes", String(5000, 'a') + random.substr(0, 20000) + String(90000, '\xFF'),
	     String(40000, '\xFF') + random.substr(100, 20000) + String(7000, 'a') + String(30000, '\xFF'), false},
		{"identical files", random, random, false},
		{"empty old file", "", random.substr(0, 5000), false},
	};
	for(const Case& c : cases) {
		const ScanResult one = ScanInChunks(c.old, c.nw, 1);
		EXPECT_EQ(one.joined, 0);
		int joined = 0;
		for(int chunks : {2, 3, 7, 40, 300}) {
			SCOPED_TRACE(testing::Message() << c.name << ", " << chunks << " chunks");
			const ScanResult cut = ScanInChunks(c.old, c.nw, chunks);
			ASSERT_EQ(cut.triples, one.triples);
			joined += cut.joined;
		}
		if(c.joins) {
			EXPECT_GT(joined, 0) << c.name << ": no chunk was taken over, so the test does not reach that path";
		}
	}
}

// A run of zeros with bytes inserted in the middle: the scan searches nearly
// every position behind the insertion. The chunks' scans step through that
// stretch as well; their matches are taken, not searched for again, so the
// searches on all threads stay those of one thread, and grow with the run's
// length. Behind data that an insertion moved, the scan from the start meets
// the stretch at another offset than the chunks do.
TEST(ScanStretches, ALongStretchIsSearchedOnceWhateverTheChunks)
{
	std::mt19937 rng(3);
	const String head = RandomBytes(rng, 20000);
	const String moved = head.substr(0, 5000) + "xyz" + head.substr(5000);
	const struct {
		const char* name;
		String oldHead, newHead;
	} cases[] = {{"zeros", "", ""}, {"zeros behind moved data", head, moved}};
	for(const auto& c : cases) {
		long long oneThread[3] = {};
		for(int doubled = 0; doubled < 3; doubled++) {
			const size_t half = size_t(100000) << doubled;
			const String old = c.oldHead + String(2 * half, '\0');
			const String nw = c.newHead + String(half, '\0') + "ABCDE" + String(half, '\0');
			oneThread[doubled] = ScanInChunks(old, nw, 1).searches;
			EXPECT_GE(oneThread[doubled], static_cast<long long>(half)) << "searched position by position";
			for(int chunks : {3, 8}) {
				SCOPED_TRACE(testing::Message() << c.name << ", " << 2 * half << " bytes, " << chunks << " chunks");
				EXPECT_LE(ScanInChunks(old, nw, chunks).searches, oneThread[doubled] + 1000);
			}
		}
		EXPECT_LE(oneThread[2], 5 * oneThread[0]) << c.name << ": four times the run";
	}
}

// More chunks than bytes, and files too short for a chunk each.
TEST(ScanStretches, NewFilesShorterThanTheChunks)
{
	const String old = "the quick brown fox jumps over the lazy dog";
	for(const String& nw : {String(), String("t"), String("ox"), String("lazy fox, quick dog"), old}) {
		SCOPED_TRACE(nw);
		const ScanResult one = ScanInChunks(old, nw, 1);
		for(int chunks : {2, 5, 1000})
			EXPECT_EQ(ScanInChunks(old, nw, chunks).triples, one.triples) << chunks << " chunks";
	}
	EXPECT_EQ(ScanInChunks(old, old, 1).triples, (std::vector<std::vector<int>>{{43, 0, -43}}));
}

TEST(ScanStretches, SmallFilesStayOnOneThread)
{
	EXPECT_EQ(ScanChunks(0), 1);
	EXPECT_EQ(ScanChunks(100000), 1);
	EXPECT_GE(ScanChunks(1 << 30), 1);
	EXPECT_LE(ScanChunks(1 << 30), 8);
}

} // namespace
