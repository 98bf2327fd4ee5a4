#pragma once
// Recorded drawings: `DrawingDraw` records the calls made on it into a `Drawing`, a
// shared, immutable value that can be replayed into any Draw at any rectangle, and
// read operation by operation.
#include <framework/draw/Draw.h>

#include <memory>
#include <vector>

namespace fw {

struct DrawingOp;

// Makes an image each time a replay paints it: a drawing of many images then holds
// what each is made from, not its pixels.
class ImageMaker {
public:
	virtual ~ImageMaker() = default;
	virtual Image Make() const = 0;
	// The image for painting into `painted` pixels of a raster target. A maker that
	// can make it at a lower resolution makes no more pixels than that needs; by
	// default it is the full image.
	virtual Image Make(Size painted) const
	{
		(void)painted;
		return Make();
	}
};

class Drawing {
public:
	Drawing() = default; // empty: size 0 x 0, no operations

	Size GetSize() const;
	bool IsEmpty() const; // no operations
	// Whether it was recorded in dots (DrawingDraw's dots flag).
	bool IsDots() const;
	// The recorded operations in the order they were made.
	const std::vector<DrawingOp>& GetOps() const;

	// Replays the operations into `w` at the size recorded, at (x, y).
	void Paint(Draw& w, int x = 0, int y = 0) const;

private:
	struct Data;
	std::shared_ptr<const Data> data;
	friend class DrawingDraw;
};

// One recorded call, with its place in the drawing's own coordinates.
struct DrawingOp {
	enum Kind {
		RECT,       // DrawRect: rect, color
		LINE,       // DrawLine: from rect.TopLeft() to (rect.right, rect.bottom), width, color
		TEXT,       // DrawText: rect = (x, y) and the text's width and cell height; text, font, color, dx
		GLYPHS,     // DrawGlyphs: start = the run's origin on the baseline, rect = its width and cell; glyphs, color
		IMAGE,      // DrawImage: rect, image (or maker)
		IMAGE_MASK, // DrawImage with a colour: rect, image, color
		DRAWING,    // DrawDrawing: rect, drawing
		ELLIPSE,    // DrawEllipse: rect, color (fill), width (pen), penColor
		ARC,        // DrawArc: rect, start, end, width, color
		OFFSET,     // Offset: rect.TopLeft() is the offset
		CLIP,       // Clip: rect
		CLIPOFF,    // Clipoff: rect
		END,        // End
	};
	Kind kind = RECT;
	Rect rect;
	Color color;
	Color penColor;
	int width = 0;
	Point start, end;
	WString text;
	Font font;
	std::vector<int> dx; // empty when the text advanced by the font's widths
	std::shared_ptr<const GlyphRun> glyphs;
	Image image;
	std::shared_ptr<const ImageMaker> maker; // set instead of `image` for an image made at replay
	Drawing drawing;

	// The image of an IMAGE or IMAGE_MASK operation: the one recorded, or one made now.
	Image GetImage() const { return maker ? maker->Make() : image; }
};

class DrawingDraw : public Draw {
public:
	// Records a drawing of the given size; `dots` marks it as counted in dots.
	DrawingDraw(int cx, int cy, bool dots = false);
	DrawingDraw(Size sz, bool dots = false) : DrawingDraw(sz.cx, sz.cy, dots) {}

	bool Dots() const override { return dots; }
	Size GetSize() const { return size; }

	// The drawing recorded so far (recording can go on).
	Drawing GetResult() const;
	operator Drawing() const { return GetResult(); }

	using Draw::DrawRect;
	void DrawRect(int x, int y, int cx, int cy, Color color) override;
	using Draw::DrawLine;
	void DrawLine(int x1, int y1, int x2, int y2, int width, Color color) override;
	using Draw::DrawText;
	void DrawText(int x, int y, const WString& text, Font font, Color ink, const int* dx = nullptr) override;
	void DrawGlyphs(int x, int y, const GlyphRun& run, Color ink) override;
	using Draw::DrawImage;
	void DrawImage(int x, int y, int cx, int cy, const Image& image) override;
	void DrawImage(int x, int y, int cx, int cy, const Image& image, Color color) override;
	// Records an image that `maker` makes whenever the drawing is replayed.
	void DrawImage(int x, int y, int cx, int cy, std::shared_ptr<const ImageMaker> maker) override;
	using Draw::DrawDrawing;
	// Records the drawing as one DRAWING operation (it is shared, not copied).
	void DrawDrawing(int x, int y, int cx, int cy, const Drawing& drawing) override;
	void DrawEllipse(const Rect& r, Color fill, int pen = 0, Color penColor = Color()) override;
	void DrawArc(const Rect& r, Point start, Point end, int width, Color color) override;
	void Offset(int x, int y) override;
	void Clip(const Rect& r) override;
	void Clipoff(const Rect& r) override;
	void End() override;

private:
	// A new operation of this kind over this rectangle, its other fields to be set.
	DrawingOp& Record(DrawingOp::Kind kind, const Rect& rect);

	Size size;
	bool dots;
	std::vector<DrawingOp> ops;
	int open = 0; // Offset/Clip/Clipoff not yet ended
};

} // namespace fw
