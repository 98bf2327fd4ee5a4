#pragma once
// Helpers of the drawing tests: pixel reads and pictures saved for a look.
#include <framework/core/Color.h>
#include <testing/BuildPaths.h>
#include <framework/draw/Image.h>
#include <framework/draw/Png.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fw::draw_testing {

inline RGBA Rgb(int r, int g, int b) { return RGBA{byte(r), byte(g), byte(b), 255}; }
inline RGBA Rgb(Color c) { return Rgb(c.GetR(), c.GetG(), c.GetB()); }

// A picture whose every pixel differs in colour and alpha.
inline Image Gradient(int cx, int cy)
{
	ImageBuffer b(cx, cy);
	for(int y = 0; y < cy; y++)
		for(int x = 0; x < cx; x++)
			b[y][x] = RGBA{byte(x * 17), byte(y * 29), byte(x + y), byte(255 - x)};
	return Image(std::move(b));
}

// The bounding box of the pixels that differ from `background`; empty when none do.
inline Rect InkBox(const Image& img, RGBA background)
{
	Rect box(img.GetWidth(), img.GetHeight(), 0, 0);
	for(int y = 0; y < img.GetHeight(); y++)
		for(int x = 0; x < img.GetWidth(); x++)
			if(!(img[y][x] == background)) {
				box.left = std::min(box.left, x);
				box.top = std::min(box.top, y);
				box.right = std::max(box.right, x + 1);
				box.bottom = std::max(box.bottom, y + 1);
			}
	return box.left < box.right ? box : Rect();
}

// Writes the image as a PNG into the build folder, for a look when a test fails.
inline void SaveForLook(const Image& img, const char* name)
{
	std::ofstream(fw::testing::BuildPath(String(name) + ".png"), std::ios::binary) << EncodePng(img);
}

} // namespace fw::draw_testing
