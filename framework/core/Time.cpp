/*
 * Date and Time arithmetic runs on a day count from 1970 built on std::chrono's civil calendar,
 * and Time adds the seconds of the day to it. The text forms write month/day/year. StrToDate reads
 * the same order, and StrToTime calls it and then reads up to three clock numbers.
 */
#include <framework/core/Time.h>

#include <framework/core/Format.h>
#include <framework/core/Text.h>

#include <chrono>
#include <tuple>

namespace fw {

namespace {

// Reads decimal digits at s into n (at most 9 of them count, more fail).
const char* ReadNumber(const char* s, int& n)
{
	// A leading non-digit fails. The cap of 9 digits keeps n below 10^9, so it cannot overflow
	// int.
	if(*s < '0' || *s > '9')
		return nullptr;
	n = 0;
	int digits = 0;
	while(*s >= '0' && *s <= '9') {
		if(++digits > 9)
			return nullptr;
		n = n * 10 + (*s++ - '0');
	}
	return s;
}

bool IsDateSeparator(char c)
{
	return c == ' ' || c == '\t' || c == '/' || c == '.' || c == '-' || c == ',';
}

} // namespace

Date::Date(int y, int m, int d) : year(std::int16_t(y)), month(byte(m)), day(byte(d)) {}

bool Date::IsValid() const
{
	return !IsNull() && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year);
}

int64 Date::GetDays() const
{
	// Months and days beyond their range count on into the next ones (month 13 is January
	// of the next year, 31 April is 1 May), and before the first back into the previous.
	using namespace std::chrono;
	// Adding months to January carries a month beyond 12 into later years: year 2023 with month 14
	// becomes February 2024.
	const year_month first = std::chrono::year(year) / January + months(int(month) - 1);
	// Day 31 of April is 1 April plus 30 days, which is 1 May.
	return (sys_days(first / 1) + days(int(day) - 1)).time_since_epoch().count();
}

Date Date::FromDays(int64 count)
{
	using namespace std::chrono;
	const year_month_day date{sys_days(days(count))};
	return Date(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
}

Time::Time(int y, int m, int d, int h, int mi, int s)
	: Date(y, m, d), hour(byte(h)), minute(byte(mi)), second(byte(s)) {}

int64 Time::GetSeconds() const
{
	return GetDays() * 86400 + hour * 3600 + minute * 60 + second;
}

Time Time::FromSeconds(int64 seconds)
{
	// Rounds the day down for negative counts. For example, -1 gives days = -((1 + 86399) / 86400)
	// = -1 and rest = 86399, which is 23:59:59 on 31 December 1969.
	int64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
	int64 rest = seconds - days * 86400;
	Date d = Date::FromDays(days);
	return Time(d.year, d.month, d.day, int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
}

int DaysInMonth(int month, int year)
{
	if(month < 1 || month > 12)
		return 0;
	using namespace std::chrono;
	// month_day_last with the year gives 29 for February of a leap year and 28 otherwise.
	const year_month_day_last last{std::chrono::year(year), month_day_last(std::chrono::month(unsigned(month)))};
	return int(unsigned(last.day()));
}

bool operator==(const Date& a, const Date& b)
{
	return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool operator<(const Date& a, const Date& b)
{
	// NullYear is the smallest int16_t, so the Null date sorts before every other date.
	return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

bool operator==(const Time& a, const Time& b)
{
	return static_cast<const Date&>(a) == b && a.hour == b.hour && a.minute == b.minute &&
	       a.second == b.second;
}

bool operator<(const Time& a, const Time& b)
{
	return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
	       std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

int64 operator-(const Date& a, const Date& b)
{
	return a.GetDays() - b.GetDays();
}

int64 operator-(const Time& a, const Time& b)
{
	return a.GetSeconds() - b.GetSeconds();
}

Time operator+(const Time& t, int64 seconds)
{
	return Time::FromSeconds(t.GetSeconds() + seconds);
}

String AsString(const Date& d)
{
	if(d.IsNull())
		return String();
	// The positional fields put the month first, then the day, then the year: 5 March 2024 gives
	// "03/05/2024".
	return Format("%2:02d/%3:02d/%1:4d", int(d.year), int(d.month), int(d.day));
}

String AsString(const Time& t)
{
	if(t.IsNull())
		return String();
	return AsString(static_cast<const Date&>(t)) +
	       Format(" %02d:%02d:%02d", int(t.hour), int(t.minute), int(t.second));
}

const char* StrToDate(Date& d, const char* s)
{
	if(!s)
		return nullptr;
	int field[3]; // month, day, year
	while(IsSpace(static_cast<unsigned char>(*s)))
		s++;
	for(int i = 0; i < 3; i++) {
		if(i > 0) {
			if(!IsDateSeparator(*s))
				return nullptr;
			// A run of separators counts as one, so "3 / 5 / 2024" reads like "3/5/2024".
			while(IsDateSeparator(*s))
				s++;
		}
		s = ReadNumber(s, field[i]);
		if(!s)
			return nullptr;
	}
	Date r(field[2], field[0], field[1]);
	// Rejects impossible dates such as 2/30/2024, and years beyond four digits.
	if(field[2] > 9999 || !r.IsValid())
		return nullptr;
	d = r;
	return s;
}

const char* StrToTime(Time& t, const char* s)
{
	Date d;
	s = StrToDate(d, s);
	if(!s)
		return nullptr;
	int part[3] = {0, 0, 0}; // hour, minute, second
	for(int i = 0; i < 3; i++) {
		const char* p = s;
		// Colons are skipped only before minute and second, so a colon right after the date stops
		// the reading.
		while(*p == ' ' || *p == '\t' || (i > 0 && *p == ':'))
			p++;
		if(p == s && i > 0)
			break; // a number must be separated from the one before it
		p = ReadNumber(p, part[i]);
		// A missing number ends the clock part. s stays just past the last number read, and the
		// unread parts stay 0.
		if(!p)
			break;
		s = p;
	}
	// Only the upper bounds are checked, because ReadNumber never yields a negative value.
	if(part[0] > 23 || part[1] > 59 || part[2] > 59)
		return nullptr;
	t = Time(d.year, d.month, d.day, part[0], part[1], part[2]);
	return s;
}

} // namespace fw
