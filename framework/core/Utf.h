#pragma once
// UTF-8 <-> UTF-16 conversion.
#include <framework/core/String.h>

namespace fw {

// Malformed UTF-8 bytes become U+FFFD; characters above U+FFFF become surrogate pairs.
WString ToUtf16(const String& s);
// Surrogate pairs become one character; a lone surrogate becomes U+FFFD.
String ToUtf8(const WString& s);

} // namespace fw
