#pragma once
// The OLE automation value types: BSTR, VARIANT, VARIANT_BOOL and DATE, with the `vt`
// numbers of Windows, and the conversion of an automation date to calendar fields.
#include <framework/platform/ComTypes.h>

#include <cstdint>

namespace platform {

using OLECHAR = char16_t;
using BSTR = OLECHAR*; // UTF-16 text preceded by its byte length, zero-terminated
using LPCOLESTR = const OLECHAR*;
using LPCWSTR = const char16_t*;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DATE = double; // days since 30 December 1899 00:00; the fraction is the time of day

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
	VT_EMPTY = 0,
	VT_NULL = 1,
	VT_I2 = 2,
	VT_I4 = 3,
	VT_R4 = 4,
	VT_R8 = 5,
	VT_CY = 6,
	VT_DATE = 7,
	VT_BSTR = 8,
	VT_DISPATCH = 9,
	VT_ERROR = 10,
	VT_BOOL = 11,
	VT_VARIANT = 12,
	VT_UNKNOWN = 13,
	VT_DECIMAL = 14,
	VT_I1 = 16,
	VT_UI1 = 17,
	VT_UI2 = 18,
	VT_UI4 = 19,
	VT_I8 = 20,
	VT_UI8 = 21,
	VT_INT = 22,
	VT_UINT = 23,
	VT_LPSTR = 30,
	VT_LPWSTR = 31,
	VT_CF = 71,
	VT_ARRAY = 0x2000,
	VT_BYREF = 0x4000,
};

struct VARIANT {
	VARTYPE vt;
	std::uint16_t wReserved1;
	std::uint16_t wReserved2;
	std::uint16_t wReserved3;
	union {
		std::int8_t cVal;
		std::uint8_t bVal;
		std::int16_t iVal;
		std::uint16_t uiVal;
		std::int32_t lVal;
		std::uint32_t ulVal;
		std::int64_t llVal;
		std::uint64_t ullVal;
		float fltVal;
		double dblVal;
		DATE date;
		BSTR bstrVal;
		VARIANT_BOOL boolVal;
		char* pszVal;
		void* byref;
	};
};

// A BSTR holding the zero-terminated `text`; nullptr for a null `text` or when out of memory.
BSTR SysAllocString(LPCOLESTR text);
// A BSTR of `length` characters of `text` (uninitialised when `text` is null).
BSTR SysAllocStringLen(const OLECHAR* text, unsigned length);
// Frees a BSTR; a null one is ignored.
void SysFreeString(BSTR s);
// The number of characters of a BSTR; 0 for a null one.
unsigned SysStringLen(BSTR s);

void VariantInit(VARIANT* v);
// Frees what the VARIANT owns (its BSTR) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* v);

struct SYSTEMTIME {
	std::uint16_t wYear;
	std::uint16_t wMonth;
	std::uint16_t wDayOfWeek; // 0 is Sunday
	std::uint16_t wDay;
	std::uint16_t wHour;
	std::uint16_t wMinute;
	std::uint16_t wSecond;
	std::uint16_t wMilliseconds;
};

// Calendar fields of an automation date, rounded to the nearest second. Negative dates count
// days back from 30 December 1899, their fraction still being the time of day (-1.25 is
// 29 December 1899, 06:00). Returns 1, or 0 for a date outside the years 100 to 9999.
int VariantTimeToSystemTime(DATE date, SYSTEMTIME* out);

} // namespace platform
