/*
 * Writes a PDF through cairo's PDF surface into the String `file` and tracks page state: drawing
 * opens a page when none is open, EndPage shows it, and Finish closes the last page and completes
 * the surface exactly once.
 */
#include <framework/draw/PdfDraw.h>

#include <cairo-pdf.h>
#include <cairo.h>

namespace fw {

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
	static_cast<String*>(closure)->append(reinterpret_cast<const char*>(data), length);
	return CAIRO_STATUS_SUCCESS;
}

} // namespace

// Sides below 1 become 1 dot. The surface is sized in points and the context scaled by the same
// factor, so callers draw in dots.
PdfDraw::PdfDraw(int cx, int cy) : size(cx > 0 ? cx : 1, cy > 0 ? cy : 1)
{
	// 600 dots to the inch, 72 points to the inch.
	const double pt = 72.0 / 600.0;
	surface = cairo_pdf_surface_create_for_stream(Append, &file, size.cx * pt, size.cy * pt);
	cairo_t* cr = cairo_create(surface);
	cairo_scale(cr, pt, pt);
	Attach(cr);
	SetImageOncePerPage();
}

PdfDraw::~PdfDraw()
{
	// The stream's closure is `file`: finish while it still exists.
	if(!finished)
		cairo_surface_finish(surface);
	cairo_surface_destroy(surface);
}

void PdfDraw::StartPage()
{
	// Once finished, no page opens, so BeforeOperation starts nothing after Finish.
	if(finished)
		return;
	if(pageOpen)
		EndPage();
	pageOpen = true;
	pages++;
}

void PdfDraw::EndPage()
{
	if(!pageOpen)
		return;
	cairo_show_page(Context());
	PageEnded();
	pageOpen = false;
}

void PdfDraw::BeforeOperation()
{
	if(!pageOpen && !finished)
		StartPage();
}

String PdfDraw::Finish()
{
	// A second call returns the same bytes without touching the finished surface.
	if(finished)
		return file;
	if(!pageOpen && pages == 0)
		StartPage();
	EndPage();
	cairo_surface_finish(surface);
	finished = true;
	return file;
}

} // namespace fw
