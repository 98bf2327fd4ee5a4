/*
 * Converts the held variant to an int64, a double or text. A double becomes an integer by
 * truncation, clamped at the int64 limits, with NaN giving 0. The text form is picked by variant
 * index: 0 void, 1 int, 2 int64, 3 double, 4 String, 5 Date, 6 Time.
 */
#include <framework/core/Value.h>

#include <framework/core/Format.h>

namespace fw {

int64 Value::ToInt64() const
{
	if(Is<int>())
		return Get<int>();
	if(Is<int64>())
		return Get<int64>();
	if(Is<double>()) {
		double d = Get<double>();
		// out-of-range and NaN conversions are undefined; clamp them
		if(!(d == d))
			return 0;
		// 9.2233720368547758e18 is 2^63, the first value that no longer fits in int64.
		if(d >= 9.2233720368547758e18)
			return INT64_MAX;
		if(d <= -9.2233720368547758e18)
			return INT64_MIN;
		return int64(d);
	}
	return 0;
}

double Value::ToDouble() const
{
	if(Is<double>())
		return Get<double>();
	return double(ToInt64());
}

String Value::ToString() const
{
	switch(data.index()) {
	case 1: return FormatInt(Get<int>());
	case 2: return FormatInt(Get<int64>());
	case 3: return AsString(Get<double>());
	case 4: return Get<String>();
	case 5: return AsString(Get<Date>());
	case 6: return AsString(Get<Time>());
	default: return String();
	}
}

} // namespace fw
