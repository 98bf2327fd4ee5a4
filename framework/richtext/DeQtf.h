#pragma once
// Escaping plain text for QTF.
#include <framework/core/String.h>

namespace fw {

// `text` made literal for QTF: a backquote before every character from 33 to 127
// that is neither an ASCII letter nor a digit. Other bytes pass unchanged.
String DeQtf(const char* text);
String DeQtf(const String& text);

} // namespace fw
