#include <framework/core/Color.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(Color, ComponentsNullAndSpecialForms)
{
	Color c(240, 248, 255);
	EXPECT_EQ(c.GetR(), 240);
	EXPECT_EQ(c.GetG(), 248);
	EXPECT_EQ(c.GetB(), 255);
	EXPECT_EQ(c.GetRaw(), 0x00FFF8F0u);
	EXPECT_FALSE(c.IsNull());
	EXPECT_TRUE(Color().IsNull());
	EXPECT_FALSE(Color(255, 255, 255).IsNull()); // white is not Null

	struct Row {
		dword special;
		bool null;
	};
	const Row rows[] = {
		{0x00123456, false},
		{0x7FFFFFFF, true}, // low 31 bits all set: the special form is Null
		{0xFFFFFFFF, true},
		{0x00000000, false},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.special);
		Color s(r.special, 0);
		EXPECT_EQ(s.GetRaw(), r.special | 0x80000000u);
		EXPECT_EQ(s.IsNull(), r.null);
		EXPECT_EQ(s.GetR(), int(r.special & 255));
		EXPECT_EQ(s.GetG(), int(r.special >> 8 & 255));
		EXPECT_EQ(s.GetB(), int(r.special >> 16 & 255));
		// a special colour never equals the plain colour of its components
		EXPECT_NE(s, Color(s.GetR(), s.GetG(), s.GetB()));
	}
	EXPECT_EQ(GrayColor(100), Color(100, 100, 100));
	EXPECT_EQ(White(), Color(255, 255, 255));
}
