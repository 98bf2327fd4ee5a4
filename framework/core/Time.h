#pragma once
// Calendar dates and times of day, to the second, with the framework's text forms.
#include <framework/core/String.h>

#include <cstdint>

namespace fw {

struct Date {
	static constexpr int NullYear = -32768;

	std::int16_t year = NullYear; // the Null date has this year
	byte month = 0;
	byte day = 0;

	Date() = default;
	Date(int year, int month, int day);

	bool IsNull() const { return year == NullYear; }
	bool IsValid() const; // a real day of the proleptic Gregorian calendar

	// Days since 1 January 1970 (negative before it).
	int64 GetDays() const;
	static Date FromDays(int64 days);
};

struct Time : Date {
	byte hour = 0;
	byte minute = 0;
	byte second = 0;

	Time() = default;
	Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

	// Seconds since 1 January 1970 00:00:00 of the same clock.
	int64 GetSeconds() const;
	static Time FromSeconds(int64 seconds);
};

int DaysInMonth(int month, int year);

// Order: year, month, day (then hour, minute, second); Null is the earliest.
bool operator==(const Date& a, const Date& b);
bool operator<(const Date& a, const Date& b);
inline bool operator!=(const Date& a, const Date& b) { return !(a == b); }
inline bool operator>(const Date& a, const Date& b) { return b < a; }
inline bool operator<=(const Date& a, const Date& b) { return !(b < a); }
inline bool operator>=(const Date& a, const Date& b) { return !(a < b); }

bool operator==(const Time& a, const Time& b);
bool operator<(const Time& a, const Time& b);
inline bool operator!=(const Time& a, const Time& b) { return !(a == b); }
inline bool operator>(const Time& a, const Time& b) { return b < a; }
inline bool operator<=(const Time& a, const Time& b) { return !(b < a); }
inline bool operator>=(const Time& a, const Time& b) { return !(a < b); }

// Differences: days between two dates, seconds between two times.
int64 operator-(const Date& a, const Date& b);
int64 operator-(const Time& a, const Time& b);
Time operator+(const Time& t, int64 seconds);

// "MM/DD/YYYY" (format "%2:02d/%3:02d/%1:4d"), plus " hh:mm:ss" for a time;
// the empty text for Null.
String AsString(const Date& d);
String AsString(const Time& t);

// Read a date in the scan order month, day, year (numbers separated by any of
// " \t/.-,"). On success d is set and the result points just past what was read;
// on failure the result is nullptr and d is left as it was.
const char* StrToDate(Date& d, const char* s);
// A date as for StrToDate, then up to three numbers for hour, minute and second
// separated by blanks or colons (missing ones are 0). On failure t is left as it was.
const char* StrToTime(Time& t, const char* s);

} // namespace fw
