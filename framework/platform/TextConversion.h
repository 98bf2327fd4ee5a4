#pragma once
// The wide and multi-byte conversions of the Windows kernel, for the UTF-8 code page.
#include <framework/platform/ComTypes.h>

namespace platform {

constexpr unsigned CP_UTF8 = 65001;

// UTF-16 to UTF-8. `wideLength` -1 converts up to and including the terminator. With
// `bytesSize` 0 the result is the size needed; otherwise the bytes written. 0 on failure:
// another code page, a null or empty input, or a buffer too small. A lone surrogate
// becomes U+FFFD.
int WideCharToMultiByte(unsigned codePage, DWORD flags, const char16_t* wide, int wideLength,
                        char* bytes, int bytesSize, const char* defaultChar, int* usedDefault);

// UTF-8 to UTF-16, with the same conventions; malformed bytes become U+FFFD.
int MultiByteToWideChar(unsigned codePage, DWORD flags, const char* bytes, int bytesLength,
                        char16_t* wide, int wideSize);

} // namespace platform
