#include <framework/richtext/ChunkedVector.h>

#include <framework/core/String.h>

#include <gtest/gtest.h>

using namespace fw;

namespace {

// Strings too long to be stored inside the object, so that a lost or doubled
// element shows under the sanitizers as well as in the values.
String Item(size_t i)
{
	return "element number " + std::to_string(i) + " of the sequence";
}

} // namespace

// Sizes at and around the ends of the small chunks and of the full ones.
TEST(ChunkedVector, KeepsEveryElementInPlaceAcrossChunkEnds)
{
	for(size_t size : {0, 1, 2, 3, 127, 128, 254, 255, 256, 510, 511, 512, 1000}) {
		SCOPED_TRACE(size);
		ChunkedVector<String> v;
		std::vector<const String*> where;
		for(size_t i = 0; i < size; i++)
			where.push_back(&v.emplace_back(Item(i)));
		ASSERT_EQ(v.size(), size);
		EXPECT_EQ(v.empty(), size == 0);
		for(size_t i = 0; i < size; i++) {
			ASSERT_EQ(v[i], Item(i)) << i;
			ASSERT_EQ(&v[i], where[i]) << "element " << i << " moved";
		}

		ChunkedVector<String> copy(v);
		ChunkedVector<String> moved(std::move(v));
		EXPECT_TRUE(v.empty());
		v.emplace_back("after the move"); // the moved-from sequence is usable
		EXPECT_EQ(v[0], "after the move");
		ASSERT_EQ(copy.size(), size);
		ASSERT_EQ(moved.size(), size);
		for(size_t i = 0; i < size; i++) {
			ASSERT_EQ(copy[i], Item(i));
			ASSERT_EQ(moved[i], Item(i));
		}

		copy = v;
		ASSERT_EQ(copy.size(), 1u);
		EXPECT_EQ(copy[0], "after the move");
		moved.clear();
		EXPECT_TRUE(moved.empty());
		moved.emplace_back(Item(7));
		EXPECT_EQ(moved[0], Item(7));
	}
}
