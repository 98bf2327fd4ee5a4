#include <framework/richtext/SharedValue.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace fw;

namespace {

// Counts its own destructions, so that a value freed early, twice or never shows.
struct Counted {
	int* destroyed;
	int payload;
	Counted(int* destroyed, int payload) : destroyed(destroyed), payload(payload) {}
	Counted(Counted&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)), payload(other.payload) {}
	~Counted()
	{
		if(destroyed)
			++*destroyed;
	}
};

} // namespace

TEST(SharedValue, TheLastHolderFreesTheValueOnce)
{
	int destroyed = 0;
	{
		SharedValue<Counted> a = SharedValue<Counted>::Make(&destroyed, 7);
		SharedValue<Counted> b = a;
		SharedValue<Counted> c;
		EXPECT_FALSE(c);
		c = b;
		c = c; // assigning itself keeps it
		SharedValue<Counted> d = std::move(a);
		EXPECT_FALSE(a);
		EXPECT_TRUE(b == c && c == d);
		EXPECT_EQ(d->payload, 7);
		b = SharedValue<Counted>();
		c = SharedValue<Counted>::Make(&destroyed, 8); // a different value, not equal
		EXPECT_FALSE(c == d);
		EXPECT_EQ(destroyed, 0);
		d = std::move(c);
		EXPECT_EQ(destroyed, 1) << "the first value has no holder left";
		EXPECT_EQ((*d).payload, 8);
	}
	EXPECT_EQ(destroyed, 2);
}

// Documents are read and copied on several threads at once: copies made and dropped
// concurrently leave the count right.
TEST(SharedValue, CopiesOnManyThreadsKeepTheCount)
{
	int destroyed = 0;
	{
		SharedValue<Counted> value = SharedValue<Counted>::Make(&destroyed, 1);
		std::vector<std::thread> threads;
		for(int t = 0; t < 4; t++)
			threads.emplace_back([&value] {
				for(int i = 0; i < 100000; i++) {
					SharedValue<Counted> copy = value;
					SharedValue<Counted> moved = std::move(copy);
				}
			});
		for(std::thread& t : threads)
			t.join();
		EXPECT_EQ(destroyed, 0);
	}
	EXPECT_EQ(destroyed, 1);
}
