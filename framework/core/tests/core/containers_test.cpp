/*
 * Tests Index and VectorMap, which keep insertion order, accept duplicate keys through Add and
 * find the first match; Sort with operator< and with a given comparison; and Random, judged by how
 * many distinct values and which bits it yields, alone and from four threads.
 */
#include <framework/core/Index.h>
#include <framework/core/Random.h>
#include <framework/core/Sort.h>
#include <framework/core/VectorMap.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace fw;

TEST(Containers, IndexKeepsInsertionOrderAndFindsTheFirst)
{
	Index<String> links;
	EXPECT_EQ(links.Find("a"), -1);
	EXPECT_EQ(links.FindAdd("b"), 0);
	EXPECT_EQ(links.FindAdd("a"), 1);
	EXPECT_EQ(links.FindAdd("b"), 0); // already there: not added again
	EXPECT_EQ(links.Add("a"), 2);     // Add takes duplicates
	// Find returns the first "a", at 1, not the duplicate at 2.
	EXPECT_EQ(links.Find("a"), 1);
	ASSERT_EQ(links.GetCount(), 3);
	EXPECT_EQ(links[0], "b");
	EXPECT_EQ(links[2], "a");
}

TEST(Containers, VectorMapDuplicatesAndFirstMatch)
{
	VectorMap<String, String> map;
	map.Add("alpha", "1");
	map.Add("beta", "2");
	map.Add("alpha", "3");
	map.Add("gamma");
	ASSERT_EQ(map.GetCount(), 4);
	EXPECT_EQ(map.Find("alpha"), 0);
	EXPECT_EQ(map.Get("alpha"), "1");
	EXPECT_EQ(map.Find("gamma"), 3);
	// Add with a key alone stores an empty value.
	EXPECT_EQ(map.Get("gamma"), "");
	EXPECT_EQ(map.Find("delta"), -1);
	EXPECT_EQ(map.Get("delta", "none"), "none");
	const char* keys[] = {"alpha", "beta", "alpha", "gamma"};
	const char* values[] = {"1", "2", "3", ""};
	for(int i = 0; i < map.GetCount(); i++) {
		EXPECT_EQ(map.GetKey(i), keys[i]);
		EXPECT_EQ(map[i], values[i]);
	}
	// Get returns a reference, so the assignment changes the stored value at index 1.
	map.Get("beta") = "changed";
	EXPECT_EQ(map[1], "changed");
}

TEST(Containers, SortByOperatorLessOrByAGivenOrder)
{
	std::vector<int> v = {5, -1, 3, 3, 0};
	Sort(v);
	EXPECT_EQ(v, (std::vector<int>{-1, 0, 3, 3, 5}));
	Sort(v, [](int a, int b) { return a > b; });
	EXPECT_EQ(v, (std::vector<int>{5, 3, 3, 0, -1}));
}

TEST(Containers, RandomVariesInAllBits)
{
	std::set<dword> seen;
	dword orBits = 0, andBits = ~dword(0);
	for(int i = 0; i < 200; i++) {
		dword r = Random();
		seen.insert(r);
		orBits |= r;
		andBits &= r;
	}
	// Up to nine of the 200 draws may repeat an earlier value.
	EXPECT_GT(seen.size(), 190u);
	EXPECT_EQ(orBits, ~dword(0)); // every bit is set sometimes
	EXPECT_EQ(andBits, 0u);       // and clear sometimes
}

// Run under ThreadSanitizer, this shows a generator shared between threads.
TEST(Containers, RandomCanBeCalledFromSeveralThreadsAtOnce)
{
	// Each thread fills its own set, so only Random is shared; 2000 draws must give more than 1990
	// distinct values.
	std::vector<std::set<dword>> seen(4);
	std::vector<std::thread> threads;
	for(std::set<dword>& values : seen)
		threads.emplace_back([&values] {
			for(int i = 0; i < 2000; i++)
				values.insert(Random());
		});
	for(std::thread& t : threads)
		t.join();
	for(const std::set<dword>& values : seen)
		EXPECT_GT(values.size(), 1990u);
}
