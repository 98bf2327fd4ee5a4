#include <framework/draw/Draw.h>
#include <framework/draw/Drawing.h>
#include <framework/draw/FontFace.h>
#include <framework/draw/TextShaping.h>

#include <framework/core/Saturating.h>
#include <framework/core/Utf.h>

#include <cmath>
#include <vector>

namespace fw {

void Draw::DrawText(int x, int y, const String& text, Font font, Color ink)
{
	DrawText(x, y, ToUtf16(text), font, ink);
}

void Draw::DrawText(int x, int y, const WString& text, Font font, Color ink, const int* dx)
{
	if(ink.IsNull() || text.empty() || font.GetHeight() <= 0)
		return;
	FontInfo fi = font.Info();
	if(!fi.IsFound()) {
		fi.GetFace()->resolved->ReportMissing();
		return;
	}
	int baseline = y + fi.GetAscent();
	int pos = x;
	for(const GlyphRun& run : ShapeText(text, font, dx)) {
		DrawGlyphs(pos, baseline, run, ink);
		pos = SaturatingAdd(pos, run.width);
	}
	DrawTextLines(x, baseline, pos - x, font, ink);
}

void Draw::DrawTextLines(int x, int y, int width, Font font, Color ink)
{
	if(!font.IsUnderline() && !font.IsStrikeout())
		return;
	FontInfo fi = font.Info();
	if(!fi.IsFound())
		return;
	if(font.IsUnderline())
		DrawRect(x, y + fi.GetUnderlinePosition(), width, fi.GetUnderlineThickness(), ink);
	if(font.IsStrikeout())
		DrawRect(x, y - fi.GetFace()->strikeoutPosition, width, fi.GetFace()->strikeoutThickness, ink);
}

namespace {

int64 FloorDiv(int64 a, int64 b)
{
	int64 q = a / b;
	return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Maps the drawing's coordinates onto the target rectangle, edge by edge.
struct Mapping {
	int x, y, cx, cy;   // target rectangle
	int w, h;           // drawing size
	int ox = 0, oy = 0; // the drawing's own open offsets

	int X(int e) const { return cx == w ? x + e + ox : x + int(FloorDiv(int64(e + ox) * cx, w)); }
	int Y(int e) const { return cy == h ? y + e + oy : y + int(FloorDiv(int64(e + oy) * cy, h)); }
	Rect Map(const Rect& r) const { return Rect(X(r.left), Y(r.top), X(r.right), Y(r.bottom)); }
	Point Map(Point p) const { return Point(X(p.x), Y(p.y)); }
	bool Identity() const { return cx == w && cy == h; }
	// A pen width follows the smaller of the two factors and stays visible.
	int Width(int width) const
	{
		if(Identity() || width <= 0)
			return width;
		double f = std::min(double(cx) / w, double(cy) / h);
		return std::max(1, int(std::lround(width * f)));
	}
};

} // namespace

// The drawings being replayed, innermost last, and the Offset/Clip/Clipoff each has
// open: one loop works on the innermost, so nesting costs heap, not stack.
struct Draw::Replay {
	// For each open Offset/Clip/Clipoff of a drawing: the offset before it, and
	// whether the target got a Clip to end.
	struct Open {
		int ox, oy;
		bool clipped;
	};
	struct Frame {
		const std::vector<DrawingOp>* ops;
		size_t next;
		Mapping m;
		size_t openBase; // this drawing's first entry in `opens`
	};
	Draw& target;
	std::vector<Frame> frames;
	std::vector<Open> opens;

	void Push(int x, int y, int cx, int cy, const Drawing& drawing);
	void Run();
	// Ends the clips the innermost drawing left open and drops it.
	void PopFrame();
	// One operation of the innermost drawing, through its mapping. May push a nested
	// drawing, after which `m` (an entry of `frames`) is no longer used.
	void Play(const DrawingOp& op, Mapping& m);
	void PlayText(const DrawingOp& op, const Mapping& m);
	void PlayGlyphs(const DrawingOp& op, const Mapping& m);
	void PlayOpen(const DrawingOp& op, Mapping& m);
	void PlayEnd(Mapping& m);
};

void Draw::Replay::Push(int x, int y, int cx, int cy, const Drawing& drawing)
{
	Size sz = drawing.GetSize();
	if(sz.cx <= 0 || sz.cy <= 0 || cx <= 0 || cy <= 0)
		return;
	frames.push_back({&drawing.GetOps(), 0, Mapping{x, y, cx, cy, sz.cx, sz.cy}, opens.size()});
}

void Draw::Replay::Run()
{
	while(!frames.empty()) {
		Frame& f = frames.back();
		if(f.next == f.ops->size())
			PopFrame();
		else {
			const DrawingOp& op = (*f.ops)[f.next++];
			Play(op, f.m);
		}
	}
}

void Draw::Replay::PopFrame()
{
	size_t base = frames.back().openBase;
	for(size_t i = base; i < opens.size(); i++)
		if(opens[i].clipped)
			target.End();
	opens.resize(base);
	frames.pop_back();
}

void Draw::Replay::Play(const DrawingOp& op, Mapping& m)
{
	switch(op.kind) {
	case DrawingOp::RECT:
		target.DrawRect(m.Map(op.rect), op.color);
		break;
	case DrawingOp::LINE:
		target.DrawLine(m.Map(op.rect.TopLeft()), m.Map(Point(op.rect.right, op.rect.bottom)), m.Width(op.width), op.color);
		break;
	case DrawingOp::TEXT:
		PlayText(op, m);
		break;
	case DrawingOp::GLYPHS:
		PlayGlyphs(op, m);
		break;
	case DrawingOp::IMAGE: {
		Rect rc = m.Map(op.rect);
		if(op.maker)
			target.DrawImage(rc.left, rc.top, rc.Width(), rc.Height(), op.maker);
		else
			target.DrawImage(rc, op.image);
		break;
	}
	case DrawingOp::IMAGE_MASK: {
		Rect rc = m.Map(op.rect);
		target.DrawImage(rc.left, rc.top, rc.Width(), rc.Height(), op.GetImage(), op.color);
		break;
	}
	case DrawingOp::DRAWING:
		target.DrawDrawing(m.Map(op.rect), op.drawing);
		break;
	case DrawingOp::ELLIPSE:
		target.DrawEllipse(m.Map(op.rect), op.color, m.Width(op.width), op.penColor);
		break;
	case DrawingOp::ARC:
		target.DrawArc(m.Map(op.rect), m.Map(op.start), m.Map(op.end), m.Width(op.width), op.color);
		break;
	case DrawingOp::OFFSET:
	case DrawingOp::CLIP:
	case DrawingOp::CLIPOFF:
		PlayOpen(op, m);
		break;
	case DrawingOp::END:
		PlayEnd(m);
		break;
	}
}

// Text scaled with the mapping: the em follows the height, and the advances, when
// given, the mapping of each character's left edge.
void Draw::Replay::PlayText(const DrawingOp& op, const Mapping& m)
{
	Point p = m.Map(op.rect.TopLeft());
	const int* given = op.dx.empty() ? nullptr : op.dx.data();
	if(m.Identity()) {
		target.DrawText(p.x, p.y, op.text, op.font, op.color, given);
		return;
	}
	Font font = op.font;
	font.Height(std::max(1, int(std::lround(double(font.GetHeight()) * m.cy / m.h))));
	if(!given) {
		target.DrawText(p.x, p.y, op.text, font, op.color);
		return;
	}
	std::vector<int> dx(op.dx.size());
	int left = op.rect.left;
	for(size_t i = 0; i < dx.size(); i++) {
		dx[i] = m.X(left + op.dx[i]) - m.X(left);
		left += op.dx[i];
	}
	target.DrawText(p.x, p.y, op.text, font, op.color, dx.data());
}

// A glyph run scaled with the mapping: the em follows the height; each glyph's place
// follows the mapping of the run.
void Draw::Replay::PlayGlyphs(const DrawingOp& op, const Mapping& m)
{
	if(!op.glyphs)
		return;
	Point p = m.Map(op.start);
	if(m.Identity()) {
		target.DrawGlyphs(p.x, p.y, *op.glyphs, op.color);
		return;
	}
	GlyphRun run = *op.glyphs;
	double fy = double(m.cy) / m.h;
	run.font.Height(std::max(1, int(std::lround(run.font.GetHeight() * fy))));
	for(GlyphRun::Glyph& g : run.glyphs) {
		g.x = m.X(op.start.x + g.x) - p.x;
		g.y = int(std::lround(g.y * fy));
	}
	run.width = m.X(op.start.x + run.width) - p.x;
	target.DrawGlyphs(p.x, p.y, run, op.color);
}

// An Offset moves the drawing's own origin; a Clip or Clipoff also clips the target.
void Draw::Replay::PlayOpen(const DrawingOp& op, Mapping& m)
{
	bool clips = op.kind != DrawingOp::OFFSET;
	opens.push_back({m.ox, m.oy, clips});
	if(clips)
		target.Clip(m.Map(op.rect));
	if(op.kind != DrawingOp::CLIP) {
		m.ox += op.rect.left;
		m.oy += op.rect.top;
	}
}

// An End closes the drawing's innermost open Offset or clip; one it did not open is
// ignored.
void Draw::Replay::PlayEnd(Mapping& m)
{
	if(opens.size() == frames.back().openBase)
		return;
	if(opens.back().clipped)
		target.End();
	m.ox = opens.back().ox;
	m.oy = opens.back().oy;
	opens.pop_back();
}

void Draw::DrawImage(int x, int y, int cx, int cy, std::shared_ptr<const ImageMaker> maker)
{
	if(maker)
		DrawImage(x, y, cx, cy, maker->Make());
}

void Draw::DrawDrawing(int x, int y, int cx, int cy, const Drawing& drawing)
{
	if(replay) {
		replay->Push(x, y, cx, cy, drawing);
		return;
	}
	Replay r{*this, {}, {}};
	r.Push(x, y, cx, cy, drawing);
	replay = &r;
	struct Done {
		Replay*& replay;
		~Done() { replay = nullptr; }
	} done{replay};
	r.Run();
}

} // namespace fw
