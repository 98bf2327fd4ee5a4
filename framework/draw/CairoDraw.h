#pragma once
// The Draw operations on a cairo context, shared by the targets that paint through
// cairo (ImageDraw's planes, PdfDraw). Not for use outside framework/draw.
#include <framework/draw/Draw.h>

#include <vector>

struct _cairo;

namespace fw::detail {

class CairoDraw : public Draw {
public:
	CairoDraw() = default;
	CairoDraw(const CairoDraw&) = delete;
	CairoDraw& operator=(const CairoDraw&) = delete;
	~CairoDraw() override;

	void DrawRect(int x, int y, int cx, int cy, Color color) override;
	void DrawLine(int x1, int y1, int x2, int y2, int width, Color color) override;
	using Draw::DrawText;
	void DrawText(int x, int y, const WString& text, Font font, Color ink, const int* dx = nullptr) override;
	using Draw::DrawImage;
	void DrawImage(int x, int y, int cx, int cy, const Image& image) override;
	void DrawImage(int x, int y, int cx, int cy, const Image& image, Color color) override;
	void DrawEllipse(const Rect& r, Color fill, int pen = 0, Color penColor = Color()) override;
	void DrawArc(const Rect& r, Point start, Point end, int width, Color color) override;
	void Offset(int x, int y) override;
	void Clip(const Rect& r) override;
	void Clipoff(const Rect& r) override;
	void End() override;

protected:
	// Takes over the context (one reference); it is destroyed with this object.
	void Attach(_cairo* context);
	_cairo* Context() const { return cr; }
	// Called before every operation; PdfDraw starts a page there.
	virtual void BeforeOperation() {}

private:
	_cairo* cr = nullptr;
	int open = 0;
};

} // namespace fw::detail
