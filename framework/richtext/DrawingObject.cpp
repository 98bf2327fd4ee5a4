#include <framework/draw/Drawing.h>
#include <framework/richtext/RichObject.h>

namespace fw {

namespace {

class DrawingPainter : public RichObjectPainter {
public:
	DrawingPainter(const Drawing& drawing, Size dotSize) : drawing(drawing), dotSize(dotSize) {}

	// The drawing's `dotSize` area fills `r`; a drawing larger than that area reaches
	// beyond it in proportion.
	void Paint(Draw& w, const Rect& r) const override
	{
		Size ds = drawing.GetSize();
		if(dotSize.cx <= 0 || dotSize.cy <= 0 || ds == dotSize) {
			w.DrawDrawing(r, drawing);
			return;
		}
		w.DrawDrawing(r.left, r.top, int(int64(r.Width()) * ds.cx / dotSize.cx),
		              int(int64(r.Height()) * ds.cy / dotSize.cy), drawing);
	}

private:
	Drawing drawing;
	Size dotSize;
};

} // namespace

RichObject CreateDrawingObject(const Drawing& drawing, Size dotSize, Size size)
{
	return RichObject("drawing", size, std::make_shared<DrawingPainter>(drawing, dotSize), dotSize);
}

} // namespace fw
