#pragma once
// Texts of times, durations, byte counts and plain numbers.
#include <framework/core/String.h>
#include <framework/core/Time.h>

namespace talvex {

// The date (and time of day) of the framework's StrToTime / StrToDate, or Null.
fw::Time TextToTime(const char* text);
fw::Date TextToDate(const char* text);

// Reads 'h:m:s', 'm:s' or 's'; fields without a number count as 0. All three outputs
// are always written.
void ParseHms(fw::String text, int& hours, int& minutes, double& seconds);
double HmsTextToSeconds(fw::String text);

// Whole seconds in at least two digits, then "." and two digits of truncated
// hundredths when there is a fraction: 7 -> "07", 7.257 -> "07.25".
fw::String FormatSeconds(double seconds);
// "1:02:03.50 hour", "5:07 mins", "42 secs": the largest unit present decides the
// word, its count alone whether it is plural.
fw::String FormatHms(int hours, int minutes, double seconds, bool withUnit);
// The duration split into hours, minutes and seconds for FormatHms.
fw::String FormatDuration(double seconds, bool withUnit);
// "512b" below 1024 bytes, else one decimal and "Kb", "Mb", "Gb" or "Tb" ("1.5 Kb";
// without the unit the text ends in a blank: "1.5 ").
fw::String FormatByteSize(fw::uint64 bytes, bool withUnit);
// The value with as many decimals as the size of `range` calls for (5 for ranges from
// 0.001 down to 2 for 1 to 10, 0 up to 100000), else in exponent form.
fw::String FormatForRange(double value, double range);

} // namespace talvex
