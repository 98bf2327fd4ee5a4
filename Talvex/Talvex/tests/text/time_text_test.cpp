/*
 * Checks the text conversions against tables of inputs and expected outputs: month/day/year dates
 * and times, h:m:s text split into fields and total seconds, and formatting of seconds, durations,
 * byte sizes and values scaled to a range. Each row runs under SCOPED_TRACE, so a failure names
 * the input that caused it.
 */
#include <Talvex/Talvex/TimeText.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace fw;
using namespace talvex;

TEST(TimeText, TextToTimeAndDate)
{
	EXPECT_EQ(TextToTime("03/05/2024 10:20:30"), Time(2024, 3, 5, 10, 20, 30));
	EXPECT_EQ(TextToTime("12/31/1999"), Time(1999, 12, 31));
	EXPECT_EQ(TextToDate("2/29/2000"), Date(2000, 2, 29));
	// Day-first text puts 31 in the month field, and 2001 is not a leap year, so each of these
	// must give a null time and a null date.
	const char* bad[] = {"", "31/12/1999", "garbage", "02/29/2001"};
	for(const char* text : bad) {
		SCOPED_TRACE(text);
		EXPECT_TRUE(TextToTime(text).IsNull());
		EXPECT_TRUE(TextToDate(text).IsNull());
	}
}

TEST(TimeText, ParseHms)
{
	struct Row {
		String text;
		int hours, minutes;
		double seconds, total;
	};
	// With three fields the first is hours, and with two it is minutes. The total is hours * 3600
	// + minutes * 60 + seconds, so "1:02:03.5" gives 3600 + 120 + 3.5 = 3723.5, and " -1:30" gives
	// -60 + 30 = -30.
	const Row rows[] = {
		{"1:02:03.5", 1, 2, 3.5, 3723.5},
		{"2:30", 0, 2, 30, 150},
		{"45", 0, 0, 45, 45},
		{"12", 0, 0, 12, 12}, // a lone number is seconds, not hours
		{"", 0, 0, 0, 0},
		{"1::5", 1, 0, 5, 3605}, // an empty field counts as 0
		{"1:00:00", 1, 0, 0, 3600},
		{"0:01:00", 0, 1, 0, 60},
		{"1:30", 0, 1, 30, 90},
		{"90", 0, 0, 90, 90},
		{"x:y:z", 0, 0, 0, 0}, // fields without numbers
		{" -1:30", 0, -1, 30, -30},
		{"2:3:4.25 rest", 2, 3, 4.25, 7384.25},
		{"1:2:3e1", 1, 2, 30, 3750},
		{"1e999", 0, 0, HUGE_VAL, HUGE_VAL}, // too large: infinity, as atof gives it
		{"0:.5", 0, 0, 0.5, 0.5},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		// Each field starts at -7 so that a field ParseHms leaves unwritten shows up as a
		// mismatch.
		int h = -7, m = -7;
		double s = -7;
		ParseHms(r.text, h, m, s);
		EXPECT_EQ(h, r.hours);
		EXPECT_EQ(m, r.minutes);
		EXPECT_DOUBLE_EQ(s, r.seconds);
		EXPECT_DOUBLE_EQ(HmsTextToSeconds(r.text), r.total);
	}
}

TEST(TimeText, FormatSeconds)
{
	struct Row {
		double seconds;
		String expected;
	};
	// A fraction adds two truncated hundredths after the point, so 7.257 becomes 07.25. Whole
	// values are padded to two digits, and longer ones keep all their digits.
	const Row rows[] = {
		{7, "07"},
		{7.5, "07.50"},
		{7.257, "07.25"},
		{7.001, "07.00"},
		{5.3, "05.29"}, // 5.3 is stored slightly below 5.3; hundredths are truncated
		{0, "00"},
		{125, "125"},
		{-3.5, "-3"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.seconds);
		EXPECT_EQ(FormatSeconds(r.seconds), r.expected);
	}
}

TEST(TimeText, FormatHmsAndDuration)
{
	struct Row {
		int h, m;
		double s;
		bool unit;
		String expected;
	};
	// The unit word follows the leading field and is singular up to 1, as in "1:30 min" and "0.5
	// sec" but "1.5 secs". A lone seconds value is rounded, so 59.96 becomes 60 and 12345 becomes
	// 1.2e4.
	const Row rows[] = {
		{1, 2, 3.5, true, "1:02:03.50 hour"},
		{0, 5, 7, true, "5:07 mins"},
		{2, 0, 0, false, "2:00:00"},
		{0, 0, 42, true, "42 secs"},
		{0, 1, 30, true, "1:30 min"},
		{0, 1, 0, true, "1:00 min"},
		{0, 2, 0, true, "2:00 mins"},
		{1, 0, 0, true, "1:00:00 hour"},
		{3, 0, 0, true, "3:00:00 hours"},
		{0, 0, 1, true, "1 sec"},
		{0, 0, 0.5, true, "0.5 sec"},
		{0, 0, 1.5, true, "1.5 secs"},
		{0, 0, 59.96, false, "60"},
		{0, 0, 12345, true, "1.2e4 secs"},
		{0, 0, 0.00005, false, "5e-5"},
		{-1, -2, 3, true, "3 secs"}, // negative hours and minutes count as absent
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.expected);
		EXPECT_EQ(FormatHms(r.h, r.m, r.s, r.unit), r.expected);
	}
	EXPECT_EQ(FormatHms(0, 5, 7, false), "5:07"); // no trailing blank without the unit
	// 3725.5 seconds splits as 1 hour, 2 minutes and 5.5 seconds.
	EXPECT_EQ(FormatDuration(3725.5, true), "1:02:05.50 hour");
	EXPECT_EQ(FormatDuration(59.5, true), "60 secs");
	EXPECT_EQ(FormatDuration(0, true), "0 sec");
	EXPECT_EQ(FormatDuration(7200, false), "2:00:00");
	EXPECT_EQ(FormatDuration(1e30, false).substr(0, 11), "2147483647:"); // huge: clamped, not undefined
}

TEST(TimeText, FormatByteSize)
{
	struct Row {
		uint64 bytes;
		bool unit;
		String expected;
	};
	// Each unit step divides by 1024 and Tb is the largest unit, so 2^64 - 1 bytes is shown as
	// 16777216.0 Tb.
	const Row rows[] = {
		{0, true, "0b"},
		{512, true, "512b"},
		{512, false, "512"},
		{1023, true, "1023b"},
		{1024, true, "1.0 Kb"},
		{1024, false, "1.0 "},
		{1536, true, "1.5 Kb"},
		{1048575, true, "1024.0 Kb"}, // the unit is chosen on the integer quotient
		{1048576, true, "1.0 Mb"},
		{1073741824, true, "1.0 Gb"},
		{1ULL << 40, true, "1.0 Tb"},
		{1ULL << 50, true, "1024.0 Tb"},
		{~0ULL, true, "16777216.0 Tb"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.bytes);
		EXPECT_EQ(FormatByteSize(r.bytes, r.unit), r.expected);
	}
}

TEST(TimeText, FormatForRange)
{
	struct Row {
		double value, range;
		String expected;
	};
	// The range picks the number of decimals: 5 gives two, 50 gives one, 1000 gives none. A range
	// outside every band, or a negative or NaN range, gives exponent form.
	const Row rows[] = {
		{3.14159, 5, "3.14"},
		{3.14159, 50, "3.1"},
		{1234.5678, 1000, "1235"},
		{0.00001234, 0.005, "0.00001"},
		{0.123456, 0.05, "0.1235"},
		{0.123456, 0.5, "0.123"},
		{1e-16, 1, "0"},
		{-1e-16, 1, "0"},
		{123456, 200000, "1.2e5"},
		{12.5, 1, "12.5"},
		{3.0, 1, "3"},
		{5, 0.001, "5"},    // the lower bound belongs to its band
		{5, 100000, "5e0"}, // the upper end of the last band is outside it
		{123456, 0.0005, "1.2e5"},
		{42, -1, "4.2e1"},
		{42, NAN, "4.2e1"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(std::to_string(r.value) + " in " + std::to_string(r.range));
		EXPECT_EQ(FormatForRange(r.value, r.range), r.expected);
	}
}
