/*
 * Tests the lookup of colour keywords and the table behind it. ColorFromName matches only exact
 * lower-case keywords without trimming, and returns a null Color for unknown names, the empty name
 * and nullptr. NamedColorTable is strictly sorted by strcmp and ends in one marker entry with an
 * empty keyword and a null colour, and NamedColorCount includes that marker.
 */
#include <Talvex/Talvex/NamedColors.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace fw;
using namespace talvex;

TEST(NamedColors, Lookup)
{
	struct Row {
		const char* name;
		int r, g, b;
	};
	const Row rows[] = {
		{"aliceblue", 240, 248, 255},
		{"yellowgreen", 154, 205, 50},
		{"black", 0, 0, 0},
		{"gray", 128, 128, 128},
		{"grey", 128, 128, 128},
		{"aqua", 0, 255, 255},
		{"cyan", 0, 255, 255},
		{"green", 0, 128, 0},
		{"darkgray", 169, 169, 169},
		{"lightslategrey", 119, 136, 153},
		{"rebeccapurple", -1, -1, -1}, // not in this list
		{"white", 255, 255, 255},
		{"Red", -1, -1, -1},
		{" red", -1, -1, -1},
		{"red ", -1, -1, -1},
		{"#ff0000", -1, -1, -1},
		{"", -1, -1, -1},
		{"transparent", -1, -1, -1},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.name);
		Color c = ColorFromName(r.name);
		// A negative red value marks a row whose name must not be found.
		if(r.r < 0)
			EXPECT_TRUE(c.IsNull());
		else
			EXPECT_EQ(c, Color(r.r, r.g, r.b));
	}
	EXPECT_TRUE(ColorFromName(nullptr).IsNull());
}

TEST(NamedColors, TableIsSortedAndEndsWithTheMarker)
{
	// The bound leaves out the marker, so each adjacent pair of real entries is compared; with a
	// count of 3, only i=0 runs. Strict order also rules out duplicate keywords.
	for(int i = 0; i + 1 < NamedColorCount - 1; i++) {
		SCOPED_TRACE(NamedColorTable[i].keyword);
		EXPECT_LT(std::strcmp(NamedColorTable[i].keyword, NamedColorTable[i + 1].keyword), 0);
		EXPECT_FALSE(NamedColorTable[i].color.IsNull());
	}
	EXPECT_STREQ(NamedColorTable[NamedColorCount - 1].keyword, "");
	EXPECT_TRUE(NamedColorTable[NamedColorCount - 1].color.IsNull());
	// every entry is found under its own keyword (no earlier entry shadows it)
	for(int i = 0; i < NamedColorCount - 1; i++)
		EXPECT_EQ(ColorFromName(NamedColorTable[i].keyword), NamedColorTable[i].color);
}
