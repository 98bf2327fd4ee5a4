/*
 * Tests VariantToValue against a table of VARIANT types, and WideToUtf8 with explicit and
 * terminator-based lengths. Each table row sets the tag, fills one union member, converts, then
 * checks that the VARIANT kept its tag and value bits before VariantClear frees it. Integer kinds
 * outside the handled set, and tags with flag bits, come back as an empty Value.
 */
#include <Talvex/Talvex/Variant.h>

#include <framework/core/Time.h>

#include <gtest/gtest.h>

#include <cstdint>

using namespace platform;
using fw::String;
using fw::Time;
using fw::Value;
using talvex::VariantToValue;
using talvex::WideToUtf8;

namespace {

struct Row {
	const char* name;
	VARTYPE vt;
	void (*fill)(VARIANT&);
	Value expected;
};

void Nothing(VARIANT&) {}

} // namespace

TEST(VariantToValue, ConvertsEachTypeAsTheTableSays)
{
	const char16_t lone[] = {u'a', 0xD83D, u'b', 0};
	// The row lambdas must be captureless to convert to the fill function pointer, so the
	// lone-surrogate text is reached through a static pointer, which needs no capture.
	static const char16_t* loneSurrogate = lone;
	// A signed 16-bit 0xFFFF reads as -1, and VT_BOOL true gives -1. Floating values become text
	// with at most ten decimals and no trailing zeros: 0.1f widened to double is about
	// 0.10000000149, which rounds to "0.1000000015". Dates count days from 1899-12-30, so 2.5 is
	// noon on 1900-01-01. For -1.25 the day steps back to 12-29, yet the fraction still adds six
	// hours.
	const Row rows[] = {
		{"empty", VT_EMPTY, Nothing, Value()},
		{"null", VT_NULL, Nothing, Value()},
		{"i2 0xFFFF", VT_I2, [](VARIANT& v) { v.uiVal = 0xFFFF; }, Value(-1)},
		{"i2 max", VT_I2, [](VARIANT& v) { v.iVal = 32767; }, Value(32767)},
		{"i4 -5", VT_I4, [](VARIANT& v) { v.lVal = -5; }, Value(fw::int64(-5))},
		{"i4 min", VT_I4, [](VARIANT& v) { v.lVal = INT32_MIN; }, Value(fw::int64(INT32_MIN))},
		{"r4 0.5", VT_R4, [](VARIANT& v) { v.fltVal = 0.5f; }, Value(String("0.5"))},
		{"r4 widened", VT_R4, [](VARIANT& v) { v.fltVal = 0.1f; }, Value(String("0.1000000015"))},
		{"r8 2.5", VT_R8, [](VARIANT& v) { v.dblVal = 2.5; }, Value(String("2.5"))},
		{"r8 third", VT_R8, [](VARIANT& v) { v.dblVal = 1.0 / 3; }, Value(String("0.3333333333"))},
		{"date 2.5", VT_DATE, [](VARIANT& v) { v.date = 2.5; }, Value(Time(1900, 1, 1, 12, 0, 0))},
		{"date negative", VT_DATE, [](VARIANT& v) { v.date = -1.25; }, Value(Time(1899, 12, 29, 6, 0, 0))},
		{"date out of range", VT_DATE, [](VARIANT& v) { v.date = 3e6; }, Value(Time())},
		{"bstr", VT_BSTR, [](VARIANT& v) { v.bstrVal = SysAllocString(u"M\u00fcller"); },
	     Value(String("M\xc3\xbcller"))},
		{"bstr surrogate pair", VT_BSTR, [](VARIANT& v) { v.bstrVal = SysAllocString(u"x\U0001F600y"); },
	     Value(String("x\xf0\x9f\x98\x80y"))},
		{"bstr lone surrogate", VT_BSTR, [](VARIANT& v) { v.bstrVal = SysAllocString(loneSurrogate); },
	     Value(String("a\xef\xbf\xbd"
	                  "b"))},
		{"bstr empty", VT_BSTR, [](VARIANT& v) { v.bstrVal = SysAllocString(u""); }, Value(String())},
		{"bstr null", VT_BSTR, [](VARIANT& v) { v.bstrVal = nullptr; }, Value(String())},
		{"bool true", VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }, Value(-1)},
		{"bool false", VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_FALSE; }, Value(0)},
		{"lpstr", VT_LPSTR, [](VARIANT& v) { v.pszVal = nullptr; }, Value(String("Unknown VT_LPSTR"))},
		{"cf", VT_CF, Nothing, Value(String("(Clipboard format)"))},
		{"ui4", VT_UI4, [](VARIANT& v) { v.ulVal = 7; }, Value()},
		{"i8", VT_I8, [](VARIANT& v) { v.llVal = 7; }, Value()},
		{"ui1", VT_UI1, [](VARIANT& v) { v.bVal = 7; }, Value()},
		{"int", VT_INT, [](VARIANT& v) { v.lVal = 7; }, Value()},
		{"decimal", VT_DECIMAL, Nothing, Value()},
		{"error", VT_ERROR, Nothing, Value()},
		// The flag bits make the tag match no case, whatever the base type.
		{"bstr byref", VT_BSTR | VT_BYREF, [](VARIANT& v) { v.byref = nullptr; }, Value()},
		{"i4 array", VT_I4 | VT_ARRAY, [](VARIANT& v) { v.byref = nullptr; }, Value()},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.name);
		VARIANT v;
		VariantInit(&v);
		v.vt = r.vt;
		r.fill(v);
		const VARIANT before = v;
		Value got = VariantToValue(v);
		EXPECT_TRUE(got == r.expected) << "got '" << got.ToString() << "'";
		EXPECT_EQ(v.vt, before.vt);
		// llVal spans the whole eight-byte value area, so a change to any stored number or pointer
		// would show.
		EXPECT_EQ(v.llVal, before.llVal); // the VARIANT is only read
		VariantClear(&v);
	}
}

TEST(WideToUtf8, ExplicitLengthConvertsExactlyThatMany)
{
	const char16_t text[] = {u'a', 0, u'b', 0xD83D, 0xDE00, 0};
	// Length counts UTF-16 units, and zeros inside that count are converted. A length that cuts
	// the pair after its first unit yields a replacement character, and -1 reads up to the
	// terminator. Zero, any other negative length, or a null pointer gives "".
	struct Row {
		const char16_t* text;
		int length;
		String expected;
	} rows[] = {
		{text, 1, "a"},
		{text, 3, String("a\0b", 3)}, // the zero is converted, not a terminator
		{text + 2, 3, "b\xf0\x9f\x98\x80"},
		{text + 2, 2, "b\xef\xbf\xbd"}, // the pair cut in half
		{text, -1, "a"},                // up to the terminator
		{text, 0, ""},
		{text, -2, ""},
		{nullptr, -1, ""},
		{nullptr, 3, ""},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.length);
		EXPECT_EQ(WideToUtf8(r.text, r.length), r.expected);
	}
}
