/*
 * Turns automation VARIANTs into framework Values: small integers are widened, floating values
 * become text, dates go through the platform's SYSTEMTIME conversion, and BSTR text is converted
 * from UTF-16 by WideToUtf8, which sizes its output with one conversion call and fills it with a
 * second.
 */
#include <Talvex/Talvex/Variant.h>

#include <framework/core/Format.h>
#include <framework/core/Time.h>
#include <framework/platform/TextConversion.h>

namespace talvex {

using namespace fw;

String WideToUtf8(const char16_t* text, int length)
{
	const int size = platform::WideCharToMultiByte(platform::CP_UTF8, 0, text, length, nullptr, 0,
	                                               nullptr, nullptr);
	if(size <= 0)
		return String();
	String out(size_t(size), '\0');
	if(platform::WideCharToMultiByte(platform::CP_UTF8, 0, text, length, out.data(), size,
	                                 nullptr, nullptr) != size)
		return String();
	// With -1 the sized length counts the terminator, so "ab" converts to "ab\0" and is cut back
	// to 2 bytes.
	if(length == -1)
		out.resize(out.find('\0')); // up to the terminator
	return out;
}

Value VariantToValue(const platform::VARIANT& v)
{
	using namespace platform;
	switch(v.vt) {
	case VT_I2:
		return Value(int(v.iVal));
	case VT_I4:
		return Value(int64(v.lVal));
	case VT_R4:
		return Value(AsString(double(v.fltVal)));
	case VT_R8:
		return Value(AsString(v.dblVal));
	case VT_DATE: {
		SYSTEMTIME st;
		if(!VariantTimeToSystemTime(v.date, &st))
			return Value(Time());
		// Milliseconds of the SYSTEMTIME are dropped.
		return Value(Time(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond));
	}
	case VT_BSTR:
		return Value(WideToUtf8(v.bstrVal, -1));
	case VT_BOOL:
		return Value(int(v.boolVal));
	case VT_LPSTR:
		return Value(String("Unknown VT_LPSTR"));
	case VT_CF:
		return Value(String("(Clipboard format)"));
	default:
		return Value();
	}
}

} // namespace talvex
