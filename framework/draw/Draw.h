#pragma once
// The drawing interface that every target implements: images (ImageDraw), recorded
// drawings (DrawingDraw) and PDF pages (PdfDraw). Coordinates are integers, x to the
// right and y downward from the top-left corner of the target.
#include <framework/core/Color.h>
#include <framework/core/Geometry.h>
#include <framework/core/String.h>
#include <framework/draw/Font.h>
#include <framework/draw/GlyphRun.h>
#include <framework/draw/Image.h>

#include <memory>

namespace fw {

class Drawing;
class ImageMaker;

class Draw {
public:
	virtual ~Draw() = default;

	// True when the target counts in dots of 1/600 inch (PDF pages, print), false
	// when it counts in pixels.
	virtual bool Dots() const { return false; }

	// Fills the rectangle (x, y)-(x + cx, y + cy); a Null colour fills nothing.
	virtual void DrawRect(int x, int y, int cx, int cy, Color color) = 0;
	void DrawRect(const Rect& r, Color color) { DrawRect(r.left, r.top, r.Width(), r.Height(), color); }

	// A line from (x1, y1) to (x2, y2), `width` wide (0 draws the thinnest line the
	// target has, 1 pixel or 1 dot), with butt ends.
	virtual void DrawLine(int x1, int y1, int x2, int y2, int width, Color color) = 0;
	void DrawLine(Point a, Point b, int width, Color color) { DrawLine(a.x, a.y, b.x, b.y, width, color); }

	// Text whose cell starts at (x, y): the baseline lies at y + ascent. Each
	// character advances by its FontInfo width, or by dx[i] when `dx` is given (one
	// entry per UTF-16 unit of `text`). Characters the face lacks come from the face
	// fontconfig falls back to (a missing-glyph box when no face has them), and text
	// that needs shaping (joined, reordered, right to left) is shaped (ShapeText);
	// such text advances by the shaper's widths, or by the dx of each cluster.
	// Underline and strike-out follow the font. Text larger than the font engine
	// scales (an em over 65535 pixels) is not drawn; neither is text in a face that is
	// not installed.
	virtual void DrawText(int x, int y, const WString& text, Font font, Color ink, const int* dx = nullptr);
	// The same for UTF-8 text.
	void DrawText(int x, int y, const String& text, Font font, Color ink);
	void DrawText(int x, int y, const char* text, Font font, Color ink) { DrawText(x, y, String(text), font, ink); }

	// The glyphs of the run with the run's origin at (x, y), y being the baseline.
	virtual void DrawGlyphs(int x, int y, const GlyphRun& run, Color ink) = 0;
	// The underline and strike-out that `font` asks for, under and through text
	// `width` wide whose baseline is at y.
	void DrawTextLines(int x, int y, int width, Font font, Color ink);

	// The image scaled to fill (x, y)-(x + cx, y + cy), its alpha blended. An image
	// with a side over 16384 pixels is painted from a copy reduced to that size.
	virtual void DrawImage(int x, int y, int cx, int cy, const Image& image) = 0;
	void DrawImage(int x, int y, const Image& image) { DrawImage(x, y, image.GetWidth(), image.GetHeight(), image); }
	void DrawImage(const Rect& r, const Image& image) { DrawImage(r.left, r.top, r.Width(), r.Height(), image); }
	// The image as a mask: `color` painted where the image is opaque, with the
	// image's alpha as coverage; its own colours are not used.
	virtual void DrawImage(int x, int y, int cx, int cy, const Image& image, Color color) = 0;
	void DrawImage(int x, int y, const Image& image, Color color) { DrawImage(x, y, image.GetWidth(), image.GetHeight(), image, color); }
	// The image that `maker` makes, scaled to fill the rectangle. Raster targets ask
	// for it at the size it is painted at, and only when it shows; others take the
	// full image.
	virtual void DrawImage(int x, int y, int cx, int cy, std::shared_ptr<const ImageMaker> maker);

	// Replays the drawing scaled to fill (x, y)-(x + cx, y + cy), each axis by its own
	// factor (cx / width and cy / height of the drawing). Recorded rectangles map edge
	// by edge (an edge at e lands on x + floor(e * cx / width)), so parts that touch
	// keep touching. Costs one call per recorded operation. Drawings nested in it are
	// replayed by the same loop, not by recursion, so no depth of nesting runs out of
	// stack: a call of this base version made while it replays (by an override it
	// reached) places the nested drawing next in that loop and returns.
	virtual void DrawDrawing(int x, int y, int cx, int cy, const Drawing& drawing);
	void DrawDrawing(const Rect& r, const Drawing& drawing) { DrawDrawing(r.left, r.top, r.Width(), r.Height(), drawing); }

	// An ellipse inscribed in the rectangle, filled with `fill` (Null: not filled) and
	// outlined `pen` wide in `penColor` (pen 0 or Null colour: no outline).
	virtual void DrawEllipse(const Rect& r, Color fill, int pen = 0, Color penColor = Color()) = 0;
	// An arc of the ellipse inscribed in `r`, counter-clockwise (as seen on the
	// screen) from the ray towards `start` to the ray towards `end`, both from the
	// centre; equal rays draw the whole ellipse.
	virtual void DrawArc(const Rect& r, Point start, Point end, int width, Color color) = 0;

	// Moves the origin by (x, y) until the matching End().
	virtual void Offset(int x, int y) = 0;
	// Draws only inside `r` until the matching End().
	virtual void Clip(const Rect& r) = 0;
	// Clips to `r` and moves the origin to its top-left corner, until End().
	virtual void Clipoff(const Rect& r) = 0;
	// Ends the innermost Offset, Clip or Clipoff; without one it does nothing.
	virtual void End() = 0;

	// Pages, for targets that have them (PDF); others ignore both. Drawing outside a
	// page starts one.
	virtual void StartPage() {}
	virtual void EndPage() {}

private:
	struct Replay;
	Replay* replay = nullptr; // the replay running on this target, if any
};

} // namespace fw
