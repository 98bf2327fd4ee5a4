#include <framework/gui/CtrlImg.h>

namespace fw {

namespace {

// '#' is an opaque black pixel, anything else a transparent one.
Image FromRows(const char* const* rows, int cx, int cy)
{
	ImageBuffer b(cx, cy);
	for(int y = 0; y < cy; y++)
		for(int x = 0; x < cx; x++)
			if(rows[y][x] == '#')
				b[y][x] = RGBA{0, 0, 0, 255};
	return Image(std::move(b));
}

} // namespace

Image CtrlImg::smallright()
{
	static const char* const rows[] = {
		"........",
		"....#...",
		"....##..",
		".######.",
		".######.",
		"....##..",
		"....#...",
		"........",
	};
	static const Image image = FromRows(rows, 8, 8);
	return image;
}

} // namespace fw
