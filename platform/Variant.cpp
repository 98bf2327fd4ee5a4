/*
 * BSTR and VARIANT helpers built on malloc. A BSTR points just past a 32-bit byte count and has a
 * zero unit after its text, so SysStringLen reads the count and SysFreeString frees from the
 * header. VariantClear frees only a BSTR payload. VariantTimeToSystemTime treats a DATE as days
 * since 1899-12-30, with the fraction as the time of day, and converts it through day counts since
 * 1970.
 */
#include <platform/Variant.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// A BSTR points just past a 32-bit byte count, as on Windows.
std::uint32_t* Header(BSTR s)
{
	return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(s) - sizeof(std::uint32_t));
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
	// Years are counted from March so that the leap day falls last; for example 1970-01-01 gives 0
	// and 1899-12-30 gives -25569.
	y -= m <= 2;
	const long long era = (y >= 0 ? y : y - 399) / 400;
	const unsigned yoe = static_cast<unsigned>(y - era * 400);
	const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
	const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
	return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d)
{
	z += 719468;
	const long long era = (z >= 0 ? z : z - 146096) / 146097;
	const unsigned doe = static_cast<unsigned>(z - era * 146097);
	const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
	const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
	const unsigned mp = (5 * doy + 2) / 153;
	d = doy - (153 * mp + 2) / 5 + 1;
	m = mp < 10 ? mp + 3 : mp - 9;
	y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, unsigned length)
{
	// Keeps the header, the text bytes and the terminator within 32 bits.
	if(length > (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(OLECHAR))
		return nullptr;
	const std::uint32_t bytes = length * sizeof(OLECHAR);
	// Example: length 3 allocates 4 + 6 + 2 = 12 bytes.
	void* block = std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR));
	if(!block)
		return nullptr;
	*static_cast<std::uint32_t*>(block) = bytes;
	BSTR s = reinterpret_cast<BSTR>(static_cast<char*>(block) + sizeof(std::uint32_t));
	// A null text leaves the characters unset, but the terminator is still written.
	if(text)
		std::memcpy(s, text, bytes);
	s[length] = 0;
	return s;
}

BSTR SysAllocString(LPCOLESTR text)
{
	if(!text)
		return nullptr;
	unsigned length = 0;
	while(text[length])
		length++;
	return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR s)
{
	if(s)
		std::free(Header(s));
}

unsigned SysStringLen(BSTR s)
{
	return s ? *Header(s) / sizeof(OLECHAR) : 0;
}

void VariantInit(VARIANT* v)
{
	std::memset(v, 0, sizeof(VARIANT));
	v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v)
{
	if(!v)
		return E_INVALIDARG;
	if(v->vt == VT_BSTR)
		SysFreeString(v->bstrVal);
	VariantInit(v);
	return S_OK;
}

int VariantTimeToSystemTime(DATE date, SYSTEMTIME* out)
{
	// The range Windows accepts: 1 January 100 to 31 December 9999.
	if(!out || !(date >= -657434.0 && date < 2958466.0))
		return 0;
	const double wholeDays = std::trunc(date);
	// The fraction is taken without its sign, so -1.25 is 06:00 on the day before 1899-12-30, and
	// 1.5 is 1899-12-31 12:00.
	long long seconds = std::llround(std::fabs(date - wholeDays) * 86400.0);
	long long day = static_cast<long long>(wholeDays) + DaysFromCivil(1899, 12, 30);
	// A fraction within half a second of 1 rounds to 86400 seconds.
	if(seconds >= 86400) { // rounded up to the next midnight
		seconds -= 86400;
		day++;
	}
	long long year;
	unsigned month, mday;
	CivilFromDays(day, year, month, mday);
	// Catches a date that rounds past 9999-12-31 23:59:59 into year 10000.
	if(year < 100 || year > 9999)
		return 0;
	out->wYear = static_cast<std::uint16_t>(year);
	out->wMonth = static_cast<std::uint16_t>(month);
	out->wDay = static_cast<std::uint16_t>(mday);
	// Sunday is 0; adding 7 before the final modulo keeps negative days in range, so day -1 gives
	// 3, a Wednesday.
	out->wDayOfWeek = static_cast<std::uint16_t>(((day % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
	out->wHour = static_cast<std::uint16_t>(seconds / 3600);
	out->wMinute = static_cast<std::uint16_t>(seconds / 60 % 60);
	out->wSecond = static_cast<std::uint16_t>(seconds % 60);
	out->wMilliseconds = 0;
	return 1;
}

} // namespace platform
