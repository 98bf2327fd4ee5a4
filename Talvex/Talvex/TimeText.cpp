/*
 * Converts between texts and times, durations, byte counts and numbers. Durations are split into
 * hours, minutes and seconds with TruncateInt and written by FormatHms, whose seconds go through
 * FormatSeconds; ParseHms reads the same colon form back with a TextScanner.
 */
#include <Talvex/Talvex/TimeText.h>

#include <Talvex/Talvex/TextScanner.h>
#include <framework/core/Format.h>
#include <framework/core/Text.h>
#include <framework/core/Translate.h>

#include <climits>
#include <cmath>
#include <cstdlib>

using namespace fw;

namespace talvex {

namespace {

// Truncation toward zero that stays defined for any double.
int64 Truncate(double v)
{
	// NaN fails v == v and gives 0; the ±9.2e18 clamps lie inside the int64 range, so the final
	// cast never overflows.
	if(!(v == v))
		return 0;
	if(v >= 9.2e18)
		return INT64_C(9200000000000000000);
	if(v <= -9.2e18)
		return -INT64_C(9200000000000000000);
	return int64(v);
}

int TruncateInt(double v)
{
	int64 t = Truncate(v);
	return t > INT_MAX ? INT_MAX : t < INT_MIN ? INT_MIN
	                                           : int(t);
}

} // namespace

Time TextToTime(const char* text)
{
	Time t;
	if(!StrToTime(t, text))
		return Time();
	return t;
}

Date TextToDate(const char* text)
{
	Date d;
	if(!StrToDate(d, text))
		return Date();
	return d;
}

void ParseHms(String text, int& hours, int& minutes, double& seconds)
{
	TextScanner scanner(std::move(text));
	// Two ':' fields, then a word: "1:02:03.5" gives "1", "02", "03.5"; "2:30" leaves the third
	// empty, so the text is read as minutes and seconds.
	String first = scanner.ReadToken(":");
	String second = scanner.ReadToken(":");
	String third = scanner.ReadToken("");
	if(!third.empty()) {
		hours = LeadingInt(first);
		minutes = LeadingInt(second);
		seconds = LeadingDouble(third);
	}
	else if(!second.empty()) {
		hours = 0;
		minutes = LeadingInt(first);
		seconds = LeadingDouble(second);
	}
	else {
		hours = 0;
		minutes = 0;
		seconds = LeadingDouble(first);
	}
}

double HmsTextToSeconds(String text)
{
	int hours, minutes;
	double seconds;
	ParseHms(std::move(text), hours, minutes, seconds);
	// Example: "1:02:03.5" gives 3600 + 120 + 3.5 = 3723.5.
	return hours * 3600.0 + minutes * 60.0 + seconds;
}

String FormatSeconds(double seconds)
{
	int64 whole = Truncate(seconds);
	String text = FormatIntDec(whole, 2, '0');
	// The fraction is taken against the truncated whole, so a negative value has a fraction of
	// zero or below and gets no decimals: -1.5 gives whole -1 and fraction -0.5.
	double fraction = seconds - double(whole);
	if(fraction > 0)
		text += "." + FormatIntDec(Truncate(fraction * 100), 2, '0');
	return text;
}

String FormatHms(int hours, int minutes, double seconds, bool withUnit)
{
	const char* unit = hours >= 2      ? t_("hours")
	                   : hours >= 1    ? t_("hour")
	                   : minutes >= 2  ? t_("mins")
	                   : minutes >= 1  ? t_("min")
	                   : seconds > 1.0 ? t_("secs")
	                                   : t_("sec");
	String text;
	if(hours > 0)
		text += FormatInt(hours) + ":";
	if(minutes > 0 || hours > 0) {
		// Minutes are padded to two digits only after an hour: 1 h 2 min 3.5 s gives "1:02:03.50".
		text += text.empty() ? FormatInt(minutes) : FormatIntDec(minutes, 2, '0');
		text += ":";
	}
	if(text.empty())
		text += FormatDouble(seconds, 2, FD_REL);
	else
		text += FormatSeconds(seconds);
	if(withUnit)
		text += String(" ") + unit;
	return text;
}

String FormatDuration(double seconds, bool withUnit)
{
	// Example: 3723.5 s gives 1 hour, rest 123.5, then 2 minutes, rest 3.5.
	int hours = TruncateInt(seconds / 3600);
	double rest = seconds - hours * 3600.0;
	int minutes = TruncateInt(rest / 60);
	rest -= minutes * 60.0;
	return FormatHms(hours, minutes, rest, withUnit);
}

String FormatByteSize(uint64 bytes, bool withUnit)
{
	if(bytes < 1024)
		return std::to_string(bytes) + (withUnit ? "b" : "");
	const char* unit;
	double divisor;
	// Integer division picks the unit: 1536 bytes gives 1536 / 1024 = 1, below 1024, so "1.5 Kb";
	// anything of 1024 Gb or more stays in Tb.
	if(bytes / 1024 < 1024) {
		unit = "Kb";
		divisor = 1024.0;
	}
	else if(bytes / 1024 / 1024 < 1024) {
		unit = "Mb";
		divisor = 1048576.0;
	}
	else if(bytes / 1024 / 1024 / 1024 < 1024) {
		unit = "Gb";
		divisor = 1073741824.0;
	}
	else {
		unit = "Tb";
		divisor = 1099511627776.0;
	}
	return Format("%.1f %s", double(bytes) / divisor, withUnit ? unit : "");
}

String FormatForRange(double value, double range)
{
	if(std::fabs(value) <= 1e-15)
		value = 0;
	struct Band {
		double low, high;
		int decimals;
	};
	static const Band bands[] = {
		{0.001, 0.01, 5},
		{0.01, 0.1, 4},
		{0.1, 1, 3},
		{1, 10, 2},
		{10, 100, 1},
		{100, 100000, 0},
	};
	// Bands are half-open [low, high): a range of 5 gives 2 decimals; below 0.001, from 100000 up,
	// or NaN no band matches.
	for(const Band& b : bands)
		if(range >= b.low && range < b.high)
			return FormatDouble(value, b.decimals);
	return FormatDoubleExp(value, 2);
}

} // namespace talvex
