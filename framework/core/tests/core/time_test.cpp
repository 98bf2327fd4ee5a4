/*
 * Tests for Time and Date covering the month/day/year text form with a 24-hour time of day,
 * parsing by StrToTime and StrToDate, ordering, and arithmetic in seconds and days. Most tests
 * walk a table of rows, and SCOPED_TRACE tags each check with its row's text so a failure names
 * the row.
 */
#include <framework/core/Time.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(Time, TextForm)
{
	struct Row {
		Time t;
		String text;
	};
	// A null Time prints as empty text, and a year below 1000 keeps four columns with leading
	// blanks, so 999 gives " 999".
	const Row rows[] = {
		{Time(2024, 3, 5, 7, 8, 9), "03/05/2024 07:08:09"},
		{Time(1999, 12, 31, 23, 59, 59), "12/31/1999 23:59:59"},
		{Time(999, 1, 2), "01/02/ 999 00:00:00"}, // the year is padded with blanks
		{Time(), ""},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		EXPECT_EQ(AsString(r.t), r.text);
	}
	EXPECT_EQ(AsString(Date(2024, 3, 5)), "03/05/2024");
	EXPECT_EQ(AsString(Date()), "");
}

TEST(Time, StrToTimeReadsMonthDayYearThenTimeOfDay)
{
	struct Row {
		const char* text;
		Time expected;
		const char* rest;
	};
	// Leading blanks are skipped, and '/', '-', '.' or a blank may separate fields. Missing time
	// fields become zero. The returned pointer marks the first unread character, so "01/02/2024x"
	// leaves "x".
	const Row rows[] = {
		{"03/05/2024 07:08:09", Time(2024, 3, 5, 7, 8, 9), ""},
		{"  3/5/2024", Time(2024, 3, 5), ""},
		{"12-31-1999 23 59", Time(1999, 12, 31, 23, 59, 0), ""},
		{"2.29.2000 1", Time(2000, 2, 29, 1, 0, 0), ""},
		{"01/02/2024 10:20:30 tail", Time(2024, 1, 2, 10, 20, 30), " tail"},
		{"01/02/2024x", Time(2024, 1, 2), "x"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		Time t;
		const char* end = StrToTime(t, r.text);
		ASSERT_NE(end, nullptr);
		EXPECT_EQ(t, r.expected);
		EXPECT_STREQ(end, r.rest);
	}
}

TEST(Time, StrToTimeFailureLeavesTheTimeAsItWas)
{
	const char* bad[] = {
		"",                    // nothing to read
		"   ",                 // white space only
		"03/05",               // the year is missing
		"13/01/2024",          // month 13
		"00/10/2024",          // month 0
		"02/30/2024",          // no 30 February
		"02/29/2023",          // not a leap year
		"02/29/1900",          // century years are leap only every 400 years
		"03/05/12024",         // a year with five digits
		"a3/05/2024",          // does not start with a number
		"03/05/2024 24:00:00", // hour out of range
		"03/05/2024 10:60",    // minute out of range
		"03/05/2024 10:10:61", // second out of range
	};
	const Time before(2001, 2, 3, 4, 5, 6);
	for(const char* text : bad) {
		SCOPED_TRACE(text);
		// Each text starts from a known non-null time, so any write made before the failure would
		// show.
		Time t = before;
		EXPECT_EQ(StrToTime(t, text), nullptr);
		EXPECT_EQ(t, before);
		Date d = before;
		// StrToDate is checked only when it also fails, because a text with a valid date part and
		// a bad time part, such as "03/05/2024 24:00:00", may still be read as a date.
		if(StrToDate(d, text) == nullptr) {
			EXPECT_EQ(d, Date(before));
		}
	}
	Time t = before;
	EXPECT_EQ(StrToTime(t, nullptr), nullptr);
}

TEST(Time, TextFormReadsBack)
{
	// Year 1 and 9999 cover both ends of the four-digit year that the text form allows.
	const Time samples[] = {
		Time(1970, 1, 1),
		Time(2000, 2, 29, 12, 0, 1),
		Time(2038, 1, 19, 3, 14, 8),
		Time(1, 1, 1, 0, 0, 0),
		Time(9999, 12, 31, 23, 59, 59),
	};
	for(const Time& s : samples) {
		String text = AsString(s);
		SCOPED_TRACE(text);
		Time t;
		ASSERT_NE(StrToTime(t, text.c_str()), nullptr);
		EXPECT_EQ(t, s);
		Date d;
		ASSERT_NE(StrToDate(d, text.c_str()), nullptr);
		EXPECT_EQ(d, Date(s));
	}
}

TEST(Time, OrderNullFirstThenDateThenTimeOfDay)
{
	// The array is strictly ascending, so comparing every pair against index order checks both <
	// and ==. A null Time sorts before every date, even year -5.
	const Time ordered[] = {
		Time(),
		Time(-5, 1, 1),
		Time(1899, 12, 30, 23, 59, 59),
		Time(1900, 1, 1),
		Time(1900, 1, 1, 0, 0, 1),
		Time(1900, 1, 1, 0, 1, 0),
		Time(1900, 1, 1, 1, 0, 0),
		Time(1900, 1, 2),
		Time(1900, 2, 1),
		Time(1901, 1, 1),
	};
	for(size_t i = 0; i < std::size(ordered); i++)
		for(size_t j = 0; j < std::size(ordered); j++) {
			SCOPED_TRACE(AsString(ordered[i]) + " vs " + AsString(ordered[j]));
			EXPECT_EQ(ordered[i] < ordered[j], i < j);
			EXPECT_EQ(ordered[i] == ordered[j], i == j);
		}
	EXPECT_TRUE(Time().IsNull());
	EXPECT_FALSE(Time(1970, 1, 1).IsNull());
}

TEST(Time, DifferenceInSecondsAndAddition)
{
	struct Row {
		Time a, b;
		int64 seconds;
	};
	// a - b counts seconds and its sign follows the order. The 2024 row spans 29 February, so it
	// gives 2 * 86400 where 2023 gives 86400.
	const Row rows[] = {
		{Time(2024, 3, 1), Time(2024, 2, 28), 2 * 86400}, // leap day between
		{Time(2023, 3, 1), Time(2023, 2, 28), 86400},
		{Time(2025, 1, 1, 0, 0, 0), Time(2024, 12, 31, 23, 59, 59), 1},
		{Time(1899, 12, 30), Time(1970, 1, 1), -25569LL * 86400}, // before the epoch
		{Time(2000, 1, 1, 12, 30, 15), Time(2000, 1, 1, 12, 30, 15), 0},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(AsString(r.a) + " - " + AsString(r.b));
		EXPECT_EQ(r.a - r.b, r.seconds);
		EXPECT_EQ(r.b - r.a, -r.seconds);
		// Adding the difference back to b must give a exactly, so addition undoes subtraction.
		EXPECT_EQ(r.b + r.seconds, r.a);
	}
	EXPECT_EQ(Time(1899, 12, 30) + (2 * 86400 + 43200), Time(1900, 1, 1, 12, 0, 0));
	// GetSeconds counts from 1970-01-01 00:00:00, so the second before it is -1.
	EXPECT_EQ(Time(1969, 12, 31, 23, 59, 59).GetSeconds(), -1);
	// Subtracting Dates counts days, and 2024 is a leap year, so the span is 366.
	EXPECT_EQ(Date(2024, 3, 1) - Date(2023, 3, 1), 366);
}
