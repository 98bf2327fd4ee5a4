#pragma once
// An immutable text shared between copies. Formats are copied for every text run and
// every open bracket; holding their links and index entries this way keeps a long
// link from being copied with each of them (the memory of a parsed document stays
// proportional to its text).
#include <framework/core/String.h>
#include <framework/richtext/SharedValue.h>

#include <ostream>

namespace fw {

class SharedText {
public:
	SharedText() = default;
	SharedText(const String& s) : text(s.empty() ? SharedValue<String>() : SharedValue<String>::Make(s)) {}
	SharedText(String&& s) : text(s.empty() ? SharedValue<String>() : SharedValue<String>::Make(std::move(s))) {}
	SharedText(const char* s) : SharedText(String(s ? s : "")) {}

	const String& Get() const { return text ? *text : Empty(); }
	operator const String&() const { return Get(); }

	bool empty() const { return !text; }
	bool IsEmpty() const { return !text; }
	size_t size() const { return Get().size(); }
	const char* c_str() const { return Get().c_str(); }
	char operator[](size_t i) const { return Get()[i]; }

	friend bool operator==(const SharedText& a, const SharedText& b) { return a.text == b.text || a.Get() == b.Get(); }
	friend bool operator==(const SharedText& a, const String& b) { return a.Get() == b; }
	friend bool operator==(const SharedText& a, const char* b) { return a.Get() == (b ? b : ""); }
	friend std::ostream& operator<<(std::ostream& out, const SharedText& t) { return out << t.Get(); }

private:
	static const String& Empty()
	{
		static const String empty;
		return empty;
	}
	SharedValue<String> text;
};

} // namespace fw
