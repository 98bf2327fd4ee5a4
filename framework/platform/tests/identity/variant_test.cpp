/*
 * Tests the platform's BSTR, VARIANT, automation date and text conversion functions against the
 * behaviour spelled out here: string lengths and terminators, freeing on clear, calendar
 * conversion with rounding and range limits, and UTF-8 conversion that first measures and then
 * checks the buffer.
 */
#include <framework/platform/TextConversion.h>
#include <framework/platform/Variant.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace platform;

TEST(Bstr, KeepsLengthEmbeddedZerosAndTerminator)
{
	const char16_t text[] = {u'a', 0, u'b'};
	// An explicit length keeps the embedded zero: the string has three characters, and a
	// terminator follows them.
	BSTR s = SysAllocStringLen(text, 3);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(SysStringLen(s), 3u);
	EXPECT_EQ(std::u16string(s, 3), std::u16string(text, 3));
	EXPECT_EQ(s[3], 0);
	SysFreeString(s);

	// Without a length the string runs to its terminator, and its length counts UTF-16 units, 6
	// here.
	BSTR t = SysAllocString(u"Müller");
	EXPECT_EQ(SysStringLen(t), 6u);
	EXPECT_EQ(std::u16string(t), u"Müller");
	SysFreeString(t);

	// A null source gives a null string, a null string has length 0, and freeing null is allowed.
	EXPECT_EQ(SysAllocString(nullptr), nullptr);
	EXPECT_EQ(SysStringLen(nullptr), 0u);
	SysFreeString(nullptr);
}

TEST(Variant, ClearFreesTheTextAndLeavesEmpty)
{
	VARIANT v;
	VariantInit(&v);
	v.vt = VT_BSTR;
	v.bstrVal = SysAllocString(u"serial");
	EXPECT_EQ(VariantClear(&v), S_OK); // the sanitizer build sees a leak if it does not free
	EXPECT_EQ(v.vt, VT_EMPTY);
	EXPECT_EQ(v.bstrVal, nullptr);
}

TEST(VariantTime, ConvertsByTheAutomationDateDefinition)
{
	// Day 0 is 30 December 1899 at midnight and the fraction is the time of day, so 2.5 is two
	// days later at noon, 1 January 1900 12:00; in this table 31 December 1899 has day of week 0.
	struct Row {
		double date;
		int year, month, day, hour, minute, second, dayOfWeek;
	} rows[] = {
		{0.0, 1899, 12, 30, 0, 0, 0, 6},
		{2.5, 1900, 1, 1, 12, 0, 0, 1},
		{36526.75, 2000, 1, 1, 18, 0, 0, 6},
		{45292.0, 2024, 1, 1, 0, 0, 0, 1},
		{60.0, 1900, 2, 28, 0, 0, 0, 3}, // no 29 February 1900 in this calendar
		{61.0, 1900, 3, 1, 0, 0, 0, 4},
		// Negative dates count days back; the fraction is still the time of day.
		{-1.25, 1899, 12, 29, 6, 0, 0, 5},
		{-0.5, 1899, 12, 30, 12, 0, 0, 6},
		{-657434.0, 100, 1, 1, 0, 0, 0, 5},
		{2958465.5, 9999, 12, 31, 12, 0, 0, 5},
		// Rounded to the nearest second, carrying into the next day.
		{1.0 + 1.4 / 86400, 1899, 12, 31, 0, 0, 1, 0},
		{1.0 - 0.2 / 86400, 1899, 12, 31, 0, 0, 0, 0},
		{1.0 + 86399.6 / 86400, 1900, 1, 1, 0, 0, 0, 1},
		{-1.0 - 86399.6 / 86400, 1899, 12, 30, 0, 0, 0, 6},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.date);
		SYSTEMTIME st{};
		ASSERT_EQ(VariantTimeToSystemTime(r.date, &st), 1);
		EXPECT_EQ(st.wYear, r.year);
		EXPECT_EQ(st.wMonth, r.month);
		EXPECT_EQ(st.wDay, r.day);
		EXPECT_EQ(st.wHour, r.hour);
		EXPECT_EQ(st.wMinute, r.minute);
		EXPECT_EQ(st.wSecond, r.second);
		EXPECT_EQ(st.wDayOfWeek, r.dayOfWeek);
		// Every result is rounded to whole seconds, so milliseconds stay 0.
		EXPECT_EQ(st.wMilliseconds, 0);
	}
}

TEST(VariantTime, RejectsDatesOutsideItsRange)
{
	// Out-of-range, non-finite and huge values must all make the conversion return 0.
	const double bad[] = {
		-657435.0,                   // before the year 100
		2958466.0,                   // after 9999
		2958465.0 + 86399.9 / 86400, // rounds into the year 10000
		std::numeric_limits<double>::quiet_NaN(),
		std::numeric_limits<double>::infinity(),
		-std::numeric_limits<double>::infinity(),
		1e300,
	};
	for(double d : bad) {
		SCOPED_TRACE(d);
		SYSTEMTIME st{};
		EXPECT_EQ(VariantTimeToSystemTime(d, &st), 0);
	}
}

TEST(TextConversion, MeasuresThenConvertsWithTheTerminator)
{
	const char16_t text[] = u"M\u00fcller \U0001F600";
	// A length of -1 converts up to and including the terminator, and a null output buffer asks
	// only for the size needed.
	int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
	ASSERT_EQ(size, 13); // 1 + 2 + 4 + 1 + 4 bytes + terminator
	std::string out(size, 'x');
	EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr), size);
	EXPECT_EQ(out, std::string("M\xc3\xbcller \xf0\x9f\x98\x80", 13));

	// Too small a buffer, another code page, a null or empty text: 0.
	EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size - 1, nullptr, nullptr), 0);
	// Code page 1252 is refused, and the call returns 0 as it does for the other failures.
	EXPECT_EQ(WideCharToMultiByte(1252, 0, text, -1, nullptr, 0, nullptr, nullptr), 0);
	EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, nullptr, -1, nullptr, 0, nullptr, nullptr), 0);
	EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 0, nullptr, 0, nullptr, nullptr), 0);

	// An explicit length converts exactly that many characters, no terminator.
	EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 2, out.data(), size, nullptr, nullptr), 3);

	char16_t wide[8];
	// The returned count includes the terminator: 3 characters plus 1 gives 4.
	EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "WQL", -1, wide, 8), 4);
	EXPECT_EQ(std::u16string(wide), u"WQL");
	// With its terminator the text needs 9 units, one more than the buffer holds, so the call
	// fails with 0.
	EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "too long", -1, wide, 8), 0);
}
