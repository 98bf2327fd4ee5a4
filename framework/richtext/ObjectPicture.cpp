#include <framework/richtext/ObjectPicture.h>

#include <framework/draw/ImageDraw.h>

#include <algorithm>

namespace fw {

namespace {

Image Painted(const RichObject& object, Size px, Color background)
{
	ImageDraw iw(px);
	iw.DrawRect(0, 0, px.cx, px.cy, background);
	object.Paint(iw, Rect(0, 0, px.cx, px.cy));
	return iw.GetImage();
}

} // namespace

// An object paints through any drawing target, not only into an alpha plane, so its
// alpha is read from two paintings: over black a pixel of alpha a and colour c becomes
// a * c, over white a * c + (255 - a), and the difference gives a.
Image PaintObjectPicture(const RichObject& object, Size px)
{
	Image overWhite = Painted(object, px, White());
	Image overBlack = Painted(object, px, Color(0, 0, 0));
	if(overWhite.IsEmpty() || overWhite.GetSize() != overBlack.GetSize())
		return overWhite;
	ImageBuffer out(overWhite.GetSize());
	bool opaque = true;
	for(int y = 0; y < out.GetHeight(); y++) {
		const RGBA* w = overWhite[y];
		const RGBA* b = overBlack[y];
		RGBA* o = out[y];
		for(int x = 0; x < out.GetWidth(); x++) {
			int spread = (w[x].r - b[x].r) + (w[x].g - b[x].g) + (w[x].b - b[x].b);
			int a = std::clamp(255 - (spread + 1) / 3, 0, 255);
			if(a == 255)
				o[x] = w[x];
			else if(a == 0)
				o[x] = RGBA{0, 0, 0, 0};
			else {
				auto straight = [&](int c) { return byte(std::min((c * 255 + a / 2) / a, 255)); };
				o[x] = RGBA{straight(b[x].r), straight(b[x].g), straight(b[x].b), byte(a)};
			}
			opaque = opaque && a == 255;
		}
	}
	if(opaque)
		return overWhite;
	return Image(std::move(out));
}

} // namespace fw
