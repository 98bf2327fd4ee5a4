#pragma once
// An RGB colour packed in 32 bits: red in bits 0-7, green 8-15, blue 16-23.
// Values with bit 31 set are the framework's special colours; all bits set is Null.
#include <framework/core/String.h>

namespace fw {

class Color {
public:
	constexpr Color() = default; // Null
	constexpr Color(int r, int g, int b) : raw(dword(r & 255) | dword(g & 255) << 8 | dword(b & 255) << 16) {}
	// The special form: `special` with bit 31 set. Its low three bytes still read as
	// red, green and blue.
	constexpr Color(dword special, int) : raw(special | 0x80000000u) {}

	dword GetRaw() const { return raw; }

	int GetR() const { return raw & 255; }
	int GetG() const { return (raw >> 8) & 255; }
	int GetB() const { return (raw >> 16) & 255; }

	bool IsNull() const { return raw == NullRaw; }

	bool operator==(const Color& b) const { return raw == b.raw; }
	bool operator!=(const Color& b) const { return raw != b.raw; }

private:
	static constexpr dword NullRaw = 0xFFFFFFFFu;
	dword raw = NullRaw;
};

inline Color White() { return Color(255, 255, 255); }
// The grey with all three components at `level`.
inline Color GrayColor(int level) { return Color(level, level, level); }

} // namespace fw
