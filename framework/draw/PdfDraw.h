#pragma once
// A PDF document built in memory on cairo's PDF surface. It counts in dots of 1/600
// inch, written as PDF points (0.12 point per dot). Text stays text, in embedded
// fonts; images are embedded once each.
#include <framework/draw/CairoDraw.h>

struct _cairo_surface;

namespace fw {

class PdfDraw : public detail::CairoDraw {
public:
	// Pages of cx x cy dots: 5100 x 6600 is 8.5 x 11 inches, 612 x 792 points.
	PdfDraw(int cx, int cy);
	~PdfDraw() override;

	bool Dots() const override { return true; }
	int GetPageCount() const { return pages; }

	// Starts a new page (ending an open one); drawing with no page open starts one.
	void StartPage() override;
	void EndPage() override;

	// Ends the open page and completes the document; returns the whole file. A
	// document in which nothing was drawn holds one empty page. Drawing after
	// Finish() does nothing; a second Finish() returns the same file.
	String Finish();

protected:
	void BeforeOperation() override;

private:
	Size size;
	_cairo_surface* surface = nullptr;
	String file;
	int pages = 0;
	bool pageOpen = false;
	bool finished = false;
};

} // namespace fw
