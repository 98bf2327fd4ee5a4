#pragma once
// Reading recorded formula drawings in tests: what each operation placed where, and a
// text form of a whole drawing tree that tells two drawings apart when they differ
// in any placement, line or pixel.
#include <framework/draw/Drawing.h>
#include <framework/draw/Font.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <vector>

namespace formula_testing {

using fw::Drawing;
using fw::DrawingOp;
using fw::Rect;
using fw::Size;
using fw::String;

inline std::ostream& operator<<(std::ostream& os, const Rect& r)
{
	return os << "(" << r.left << "," << r.top << " " << r.Width() << "x" << r.Height() << ")";
}

// The rectangles of the operations of `kind`, in recording order.
inline std::vector<Rect> Placed(const Drawing& d, DrawingOp::Kind kind = DrawingOp::DRAWING)
{
	std::vector<Rect> rects;
	for(const DrawingOp& op : d.GetOps())
		if(op.kind == kind)
			rects.push_back(op.rect);
	return rects;
}

// Placement rectangle of (x, y) with size (cx, cy).
inline Rect At(int x, int y, int cx, int cy)
{
	return Rect(x, y, x + cx, y + cy);
}

inline uint64_t PixelHash(const fw::Image& image)
{
	uint64_t h = 14695981039346656037ull;
	for(int y = 0; y < image.GetHeight(); y++) {
		const fw::RGBA* row = image[y];
		for(int x = 0; x < image.GetWidth(); x++)
			for(fw::byte b : {row[x].r, row[x].g, row[x].b, row[x].a})
				h = (h ^ b) * 1099511628211ull;
	}
	return h;
}

inline void Describe(std::ostream& os, const Drawing& d, int indent)
{
	Size sz = d.GetSize();
	os << sz.cx << "x" << sz.cy << "\n";
	for(const DrawingOp& op : d.GetOps()) {
		os << String(indent + 2, ' ') << int(op.kind) << " " << op.rect;
		if(op.kind == DrawingOp::LINE || op.kind == DrawingOp::RECT)
			os << " w" << op.width << " c" << op.color.GetRaw();
		if(op.kind == DrawingOp::IMAGE) {
			fw::Image image = op.GetImage();
			os << " image " << image.GetWidth() << "x" << image.GetHeight() << " #" << PixelHash(image);
		}
		if(op.kind == DrawingOp::DRAWING) {
			os << " ";
			Describe(os, op.drawing, indent + 2);
		}
		else
			os << "\n";
	}
}

// The whole tree as text; equal texts mean equal drawings.
inline std::string Describe(const Drawing& d)
{
	std::ostringstream os;
	Describe(os, d, 0);
	return os.str();
}

// A drawing of the given size holding one white rectangle: a stand-in part whose
// size the test chooses.
inline Drawing Box(int cx, int cy)
{
	fw::DrawingDraw d(cx, cy, true);
	d.DrawRect(0, 0, cx, cy, fw::Color(255, 255, 255));
	return d;
}

// The italic serif face at height 400 that every formula text uses.
inline fw::FontInfo ElementFontInfo(bool italic = true)
{
	return fw::Font().Face(1).Height(400).Italic(italic).Info();
}

// The element width the font's advances give: (sum + 10) x factor / 3, truncated.
inline int ElementWidth(const fw::WString& text, double factor = 1.0, bool italic = true)
{
	fw::FontInfo info = ElementFontInfo(italic);
	int sum = 10;
	for(char16_t c : text)
		sum += info[c];
	return int(sum * factor) / 3;
}

// Whether `d` is one text element: its raster over the whole drawing, then the layers
// of its ink past that box, if any (at most one on each side).
inline bool IsElement(const Drawing& d)
{
	const auto& ops = d.GetOps();
	Size sz = d.GetSize();
	return !ops.empty() && ops.size() <= 5 && ops[0].rect == Rect(0, 0, sz.cx, sz.cy) &&
	       std::all_of(ops.begin(), ops.end(), [](const DrawingOp& op) { return op.kind == DrawingOp::IMAGE; });
}

// How deeply drawings nest in `d` (1 for a drawing without parts).
inline int Depth(const Drawing& d)
{
	int deepest = 0;
	for(const DrawingOp& op : d.GetOps())
		if(op.kind == DrawingOp::DRAWING)
			deepest = std::max(deepest, Depth(op.drawing));
	return deepest + 1;
}

} // namespace formula_testing
