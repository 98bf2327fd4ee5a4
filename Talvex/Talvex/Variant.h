#pragma once
// Conversion of automation VARIANTs (as WMI returns them) to framework Values.
#include <framework/core/String.h>
#include <framework/core/Value.h>
#include <framework/platform/Variant.h>

namespace talvex {

// The Value of a VARIANT, which is read only:
//   VT_I2, VT_BOOL -> int (VARIANT_TRUE is -1); VT_I4 -> int64;
//   VT_R4, VT_R8   -> String, the 10-digit text of the number;
//   VT_DATE        -> Time (the Null Time for a date outside the years 100 to 9999);
//   VT_BSTR        -> String in UTF-8; VT_LPSTR, VT_CF -> a fixed description;
//   anything else (VT_EMPTY, VT_NULL, unsigned, 8- and 64-bit types, VT_BYREF, VT_ARRAY...)
//   -> the void value.
fw::Value VariantToValue(const platform::VARIANT& v);

// UTF-8 of `length` UTF-16 characters, or with -1 of the text up to its terminator.
// "" for a null text or one that cannot be converted.
fw::String WideToUtf8(const char16_t* text, int length);

} // namespace talvex
