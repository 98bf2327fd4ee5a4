#pragma once
// UTF-8 text helpers of the rich-text layer.
#include <framework/core/String.h>

namespace fw::detail {

// Appends bytes[0, len) to `out` with every malformed UTF-8 sequence (overlong forms,
// surrogates, codes above U+10FFFF, cut sequences) replaced by U+FFFD.
void AppendValidUtf8(String& out, const char* bytes, size_t len);

} // namespace fw::detail
