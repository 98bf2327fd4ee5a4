#include <framework/core/Color.h>

#include <gtest/gtest.h>

using namespace fw;

// Drawing code skips Null colours: no plain colour may read as Null, and a special colour
// (bit 31 set) is never taken for the plain colour its low bytes spell.
TEST(Color, OnlyNullReadsAsNull)
{
	struct Row {
		const char* why;
		Color color;
		bool null;
	};
	const Row rows[] = {
		{"default", Color(), true},
		{"white", Color(255, 255, 255), false},
		{"black", Color(0, 0, 0), false},
		{"special with the low 31 bits set", Color(0x7FFFFFFF, 0), true},
		{"special with every bit set", Color(0xFFFFFFFF, 0), true},
		{"another special", Color(0x00123456, 0), false},
		{"special zero", Color(0, 0), false},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.why);
		EXPECT_EQ(r.color.IsNull(), r.null);
		if(!r.color.IsNull()) {
			EXPECT_NE(r.color, Color());
		}
	}
	const Color special(0x00123456, 0);
	EXPECT_NE(special, Color(special.GetR(), special.GetG(), special.GetB()));
}
