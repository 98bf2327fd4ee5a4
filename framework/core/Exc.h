#pragma once
// The framework's exception: a text that describes what went wrong.
#include <framework/core/String.h>

namespace fw {

class Exc : public String {
public:
	Exc() = default;
	Exc(const String& text) : String(text) {}
	Exc(const char* text) : String(text ? text : "") {}
};

} // namespace fw
