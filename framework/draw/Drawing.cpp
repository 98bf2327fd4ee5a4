/*
 * Records drawing calls and replays them later. DrawingDraw appends one DrawingOp per call to its
 * own vector and counts the Offset, Clip and Clipoff calls not yet ended. GetResult copies that
 * vector into a new shared Data and closes the open scopes, and Drawing only reads that Data. The
 * Data destructor releases nested drawings in a loop rather than by recursion.
 */
#include <framework/draw/Drawing.h>

#include <framework/core/Saturating.h>

namespace fw {

// The shared contents of a Drawing. Copying is deleted, so a Data is only ever held through
// shared_ptr and shared between Drawing values.
struct Drawing::Data {
	Size size;
	bool dots = false;
	std::vector<DrawingOp> ops;

	Data() = default;
	Data(const Data&) = delete;
	~Data();
};

// Releasing a drawing releases the drawings nested in it; done by recursion, a deep
// nesting would run out of stack. Each nested drawing this one holds the last
// reference to is emptied of its own nested drawings before it is released, so every
// destructor here finds at most one level below it.
Drawing::Data::~Data()
{
	// Moving each nested pointer out leaves op.drawing.data null, so when the ops vector is
	// destroyed afterwards it releases no nested drawing itself.
	std::vector<std::shared_ptr<const Data>> pending;
	auto takeNested = [&](std::vector<DrawingOp>& from) {
		for(DrawingOp& op : from)
			if(op.drawing.data)
				pending.push_back(std::move(op.drawing.data));
	};
	takeNested(ops);
	while(!pending.empty()) {
		// Popping from the back means d is released at the end of the iteration. Take a chain
		// A→B→C, each held only once: A's destructor takes B; the loop takes C out of B; B is
		// freed with nothing nested left; then C is freed.
		std::shared_ptr<const Data> d = std::move(pending.back());
		pending.pop_back();
		// Sole owner: no one else can see the drawing change (every Data is made
		// non-const, so this cast is sound).
		if(d.use_count() == 1)
			takeNested(const_cast<Data&>(*d).ops);
	}
}

Size Drawing::GetSize() const
{
	// A default-constructed Drawing has no Data, so every getter checks for null.
	return data ? data->size : Size();
}

bool Drawing::IsEmpty() const
{
	return !data || data->ops.empty();
}

bool Drawing::IsDots() const
{
	return data && data->dots;
}

const std::vector<DrawingOp>& Drawing::GetOps() const
{
	// A static empty vector lets a reference be returned for a Drawing without Data.
	static const std::vector<DrawingOp> none;
	return data ? data->ops : none;
}

void Drawing::Paint(Draw& w, int x, int y) const
{
	Size sz = GetSize();
	// Passing the recorded size makes the replay scale 1:1.
	w.DrawDrawing(x, y, sz.cx, sz.cy, *this);
}

DrawingDraw::DrawingDraw(int cx, int cy, bool dots) : size(cx, cy), dots(dots) {}

Drawing DrawingDraw::GetResult() const
{
	auto d = std::make_shared<Drawing::Data>();
	d->size = size;
	d->dots = dots;
	// The ops are copied, so recording can go on after GetResult, and the recorder's own open
	// count stays as it is.
	d->ops = ops;
	// One END is added for each scope still open. After Clip and Offset with no End, open is 2 and
	// two ENDs are appended, so the result always has balanced scopes.
	for(int i = 0; i < open; i++) {
		DrawingOp end;
		end.kind = DrawingOp::END;
		d->ops.push_back(end);
	}
	Drawing result;
	result.data = std::move(d);
	return result;
}

DrawingOp& DrawingDraw::Record(DrawingOp::Kind kind, const Rect& rect)
{
	// The returned reference is only valid until the next emplace_back into ops, so callers set
	// its fields right away.
	DrawingOp& op = ops.emplace_back();
	op.kind = kind;
	op.rect = rect;
	return op;
}

void DrawingDraw::DrawRect(int x, int y, int cx, int cy, Color color)
{
	DrawingOp& op = Record(DrawingOp::RECT, Rect(x, y, x + cx, y + cy));
	op.color = color;
}

void DrawingDraw::DrawLine(int x1, int y1, int x2, int y2, int width, Color color)
{
	// The endpoints are stored as they were given, not normalized; right and bottom may be smaller
	// than left and top.
	DrawingOp& op = Record(DrawingOp::LINE, Rect(x1, y1, x2, y2));
	op.width = width;
	op.color = color;
}

void DrawingDraw::DrawText(int x, int y, const WString& text, Font font, Color ink, const int* dx)
{
	FontInfo fi = font.Info();
	DrawingOp& op = ops.emplace_back();
	op.kind = DrawingOp::TEXT;
	int width = 0;
	if(dx) {
		// One dx entry is kept per UTF-16 unit. The width is their sum, taken in int64 and
		// clamped: dx {3, 4, 5} gives a width of 12.
		op.dx.assign(dx, dx + text.size());
		int64 sum = 0;
		for(int d : op.dx)
			sum += d;
		width = ClampToInt(sum);
	}
	else
		width = fi.GetTextWidth(text);
	// SaturatingAdd keeps the right and bottom edges within int for huge widths or fonts.
	op.rect = Rect(x, y, SaturatingAdd(x, width), SaturatingAdd(y, fi.GetHeight()));
	op.text = text;
	op.font = font;
	op.color = ink;
}

void DrawingDraw::DrawGlyphs(int x, int y, const GlyphRun& run, Color ink)
{
	FontInfo fi = run.font.Info();
	// The rect spans the cell around the baseline (y - ascent to y + descent), while start keeps
	// the run's origin. The run is copied into a shared_ptr so that copies of the op share it.
	DrawingOp& op = Record(DrawingOp::GLYPHS, Rect(x, y - fi.GetAscent(), SaturatingAdd(x, run.width), y + fi.GetDescent()));
	op.start = Point(x, y);
	op.glyphs = std::make_shared<const GlyphRun>(run);
	op.color = ink;
}

void DrawingDraw::DrawImage(int x, int y, int cx, int cy, const Image& image)
{
	DrawingOp& op = Record(DrawingOp::IMAGE, Rect(x, y, x + cx, y + cy));
	op.image = image;
}

void DrawingDraw::DrawImage(int x, int y, int cx, int cy, std::shared_ptr<const ImageMaker> maker)
{
	// A maker is recorded as IMAGE too; its image stays empty, and DrawingOp::GetImage picks the
	// maker.
	DrawingOp& op = Record(DrawingOp::IMAGE, Rect(x, y, x + cx, y + cy));
	op.maker = std::move(maker);
}

void DrawingDraw::DrawImage(int x, int y, int cx, int cy, const Image& image, Color color)
{
	DrawingOp& op = Record(DrawingOp::IMAGE_MASK, Rect(x, y, x + cx, y + cy));
	op.image = image;
	op.color = color;
}

void DrawingDraw::DrawDrawing(int x, int y, int cx, int cy, const Drawing& drawing)
{
	DrawingOp& op = Record(DrawingOp::DRAWING, Rect(x, y, x + cx, y + cy));
	// Only the Data pointer is copied, so the nested drawing is shared.
	op.drawing = drawing;
}

void DrawingDraw::DrawEllipse(const Rect& r, Color fill, int pen, Color penColor)
{
	DrawingOp& op = Record(DrawingOp::ELLIPSE, r);
	op.color = fill;
	op.width = pen;
	op.penColor = penColor;
}

void DrawingDraw::DrawArc(const Rect& r, Point start, Point end, int width, Color color)
{
	DrawingOp& op = Record(DrawingOp::ARC, r);
	op.start = start;
	op.end = end;
	op.width = width;
	op.color = color;
}

void DrawingDraw::Offset(int x, int y)
{
	// The offset is kept as a degenerate rect at (x, y).
	Record(DrawingOp::OFFSET, Rect(x, y, x, y));
	open++;
}

void DrawingDraw::Clip(const Rect& r)
{
	Record(DrawingOp::CLIP, r);
	open++;
}

void DrawingDraw::Clipoff(const Rect& r)
{
	Record(DrawingOp::CLIPOFF, r);
	open++;
}

void DrawingDraw::End()
{
	// An End with no open scope records nothing, so recorded ENDs never outnumber the scopes
	// opened.
	if(open == 0)
		return;
	ops.emplace_back().kind = DrawingOp::END;
	open--;
}

} // namespace fw
