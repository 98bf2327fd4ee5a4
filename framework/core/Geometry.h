#pragma once
// Integer geometry: sizes, points and rectangles in pixels.

namespace fw {

struct Size {
	int cx = 0;
	int cy = 0;
	constexpr Size() = default;
	constexpr Size(int cx, int cy) : cx(cx), cy(cy) {}
	friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Point {
	int x = 0;
	int y = 0;
	constexpr Point() = default;
	constexpr Point(int x, int y) : x(x), y(y) {}
	friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Half-open: `right` and `bottom` are one past the last pixel.
struct Rect {
	int left = 0;
	int top = 0;
	int right = 0;
	int bottom = 0;
	constexpr Rect() = default;
	constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
	constexpr Rect(Point p, Size sz) : Rect(p.x, p.y, p.x + sz.cx, p.y + sz.cy) {}
	constexpr int Width() const { return right - left; }
	constexpr int Height() const { return bottom - top; }
	constexpr Size GetSize() const { return {Width(), Height()}; }
	constexpr Point TopLeft() const { return {left, top}; }
	friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace fw
