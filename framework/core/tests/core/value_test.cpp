/*
 * Tests for Value, which holds one of several kinds. They check its text form, type queries that
 * match only the exact kind stored, and numeric conversion between kinds.
 */
#include <framework/core/Value.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(Value, TypesAndTextForm)
{
	struct Row {
		Value v;
		String text;
		bool isVoid, isInt, isInt64, isString;
	};
	// An empty String still counts as Is<String>. A double prints with at most ten decimals, so
	// 1.0 / 3 gives "0.3333333333".
	const Row rows[] = {
		{Value(), "", true, false, false, false},
		{Value(-1), "-1", false, true, false, false},
		{Value(int64(-5)), "-5", false, false, true, false},
		{Value(int64(1) << 40), "1099511627776", false, false, true, false},
		{Value(2.5), "2.5", false, false, false, false},
		{Value(1.0 / 3), "0.3333333333", false, false, false, false},
		{Value("M\xC3\xBCller"), "M\xC3\xBCller", false, false, false, true},
		{Value(String()), "", false, false, false, true},
		{Value(Date(2024, 2, 29)), "02/29/2024", false, false, false, false},
		{Value(Time(1900, 1, 1, 12, 0, 0)), "01/01/1900 12:00:00", false, false, false, false},
		{Value(Time()), "", false, false, false, false},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		EXPECT_EQ(r.v.ToString(), r.text);
		EXPECT_EQ(String(r.v), r.text);
		EXPECT_EQ(r.v.IsVoid(), r.isVoid);
		EXPECT_EQ(r.v.Is<int>(), r.isInt);
		EXPECT_EQ(r.v.Is<int64>(), r.isInt64);
		EXPECT_EQ(r.v.Is<String>(), r.isString);
	}
	EXPECT_TRUE(Value(Time(2000, 1, 1)).Is<Time>());
	// A Time value is not Is<Date>, because type queries need the exact kind.
	EXPECT_FALSE(Value(Time(2000, 1, 1)).Is<Date>());
	EXPECT_EQ(Value(Time(2000, 1, 2, 3, 4, 5)).Get<Time>(), Time(2000, 1, 2, 3, 4, 5));
}

TEST(Value, NumbersConvertBetweenKinds)
{
	// Conversion to int64 truncates toward zero: 3.99 gives 3 and -3.99 gives -3.
	EXPECT_EQ(Value(3.99).ToInt64(), 3);
	EXPECT_EQ(Value(-3.99).ToInt64(), -3);
	EXPECT_EQ(Value(1e300).ToInt64(), INT64_MAX); // clamped, not undefined
	EXPECT_EQ(Value(7).ToDouble(), 7.0);
	// Text is not parsed, so a String gives 0 just as a void Value does.
	EXPECT_EQ(Value("12").ToInt64(), 0); // a text is not a number
	EXPECT_EQ(Value().ToDouble(), 0.0);
	EXPECT_TRUE(Value(1) == Value(1));
	// Equality needs the same kind as well as the same number.
	EXPECT_FALSE(Value(1) == Value(int64(1))); // kinds differ
}
