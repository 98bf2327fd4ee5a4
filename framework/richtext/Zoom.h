#pragma once
// A scale factor m / d, as the HTML encoder turns dots into pixels with it
// (Zoom(8, 40): 600 dots become 120 pixels).
namespace fw {

struct Zoom {
	int m = 1;
	int d = 1;
	constexpr Zoom() = default;
	constexpr Zoom(int m, int d) : m(m), d(d > 0 ? d : 1) {}

	// x scaled and rounded to the nearest integer.
	constexpr int operator*(int x) const
	{
		long long p = static_cast<long long>(x) * m;
		return int(p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d));
	}
};

} // namespace fw
