/*
 * Implements BSTR allocation as one malloc block of a byte count, the text and a terminator, plus
 * VARIANT reset and the split of an automation date into calendar fields.
 */
#include <framework/platform/Variant.h>

#include <framework/core/Time.h>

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

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, unsigned length)
{
	// Keeps the byte count, the header and the terminator within 32 bits; for 3 characters the
	// block is 4 + 6 + 2 = 12 bytes.
	if(length > (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(OLECHAR))
		return nullptr;
	const std::uint32_t bytes = length * sizeof(OLECHAR);
	void* block = std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR));
	if(!block)
		return nullptr;
	*static_cast<std::uint32_t*>(block) = bytes;
	BSTR s = reinterpret_cast<BSTR>(static_cast<char*>(block) + sizeof(std::uint32_t));
	if(text)
		std::memcpy(s, text, bytes);
	// The terminator is written even when the text is left uninitialised.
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
	// Only a BSTR is freed; any other value is simply zeroed.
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
	// The fraction counts forward from midnight even for negative dates: -1.25 gives day -1 and
	// 0.25 of a day, 21600 seconds, 06:00.
	long long seconds = std::llround(std::fabs(date - wholeDays) * 86400.0);
	long long day = static_cast<long long>(wholeDays) + fw::Date(1899, 12, 30).GetDays();
	if(seconds >= 86400) { // rounded up to the next midnight
		seconds -= 86400;
		day++;
	}
	const fw::Date civil = fw::Date::FromDays(day);
	if(civil.year < 100 || civil.year > 9999)
		return 0;
	out->wYear = static_cast<std::uint16_t>(civil.year);
	out->wMonth = static_cast<std::uint16_t>(civil.month);
	out->wDay = static_cast<std::uint16_t>(civil.day);
	// The +7 keeps a negative remainder positive; day 0 gives 4, Thursday, and day -1 gives 3.
	out->wDayOfWeek = static_cast<std::uint16_t>(((day % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
	out->wHour = static_cast<std::uint16_t>(seconds / 3600);
	out->wMinute = static_cast<std::uint16_t>(seconds / 60 % 60);
	out->wSecond = static_cast<std::uint16_t>(seconds % 60);
	out->wMilliseconds = 0;
	return 1;
}

} // namespace platform
