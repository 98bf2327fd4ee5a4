#pragma once
// The Draw operations on a cairo context, shared by the targets that paint through
// cairo (ImageDraw's planes, PdfDraw). Not for use outside framework/draw.
#include <framework/draw/Draw.h>

#include <unordered_map>
#include <unordered_set>

struct _cairo;
struct _cairo_surface;

namespace fw::detail {

class CairoDraw : public Draw {
public:
	CairoDraw() = default;
	CairoDraw(const CairoDraw&) = delete;
	CairoDraw& operator=(const CairoDraw&) = delete;
	~CairoDraw() override;

	using Draw::DrawRect;
	void DrawRect(int x, int y, int cx, int cy, Color color) override;
	using Draw::DrawLine;
	void DrawLine(int x1, int y1, int x2, int y2, int width, Color color) override;
	void DrawGlyphs(int x, int y, const GlyphRun& run, Color ink) override;
	using Draw::DrawImage;
	void DrawImage(int x, int y, int cx, int cy, const Image& image) override;
	void DrawImage(int x, int y, int cx, int cy, const Image& image, Color color) override;
	// An image painted once: its surface is not kept for another use.
	void DrawImageOnce(int x, int y, int cx, int cy, const Image& image);
	// Whether anything painted into the rectangle would show: it meets the clip and
	// the surface.
	bool Shows(int x, int y, int cx, int cy) const;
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
	// For PDF: an image is embedded once per document, but its second use on one page
	// gets a copy of its own (cairo would name the shared one twice in the page's
	// resources, which PDF checkers reject). PageEnded() starts the count afresh.
	void SetImageOncePerPage() { oncePerPage = true; }
	void PageEnded() { usedOnPage.clear(); }

private:
	void PaintImage(int x, int y, int cx, int cy, const Image& image, Color mask, bool keep = true);

	// The cairo surface of an image (a new reference), made once per image and target:
	// the pixels are converted once, and a PDF embeds the image once.
	_cairo_surface* SurfaceOf(const Image& image);

	struct CachedSurface {
		Image image; // keeps the serial from being reused
		_cairo_surface* surface;
	};
	_cairo* cr = nullptr;
	int open = 0;
	std::unordered_map<uint64, CachedSurface> surfaces;
	int64 cachedPixels = 0;
	bool oncePerPage = false;
	std::unordered_set<uint64> usedOnPage;
};

} // namespace fw::detail
