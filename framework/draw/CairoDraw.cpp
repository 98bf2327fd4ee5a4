#include <framework/draw/CairoDraw.h>
#include <framework/draw/CairoImage.h>
#include <framework/draw/FontFace.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace fw::detail {

namespace {

void SetColor(cairo_t* cr, Color c)
{
	cairo_set_source_rgb(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0);
}

} // namespace

CairoDraw::~CairoDraw()
{
	if(cr)
		cairo_destroy(cr);
	for(auto& entry : surfaces)
		cairo_surface_destroy(entry.second.surface);
}

cairo_surface_t* CairoDraw::SurfaceOf(const Image& image)
{
	uint64 serial = image.GetSerial();
	if(oncePerPage && !usedOnPage.insert(serial).second)
		return ImageSurface(image, kMaxSourceSide);
	auto q = surfaces.find(serial);
	if(q != surfaces.end())
		return cairo_surface_reference(q->second.surface);
	// Bounded: past 64 million pixels the cache starts again.
	int64 pixels = int64(image.GetWidth()) * image.GetHeight();
	if(cachedPixels + pixels > (int64(1) << 26)) {
		for(auto& entry : surfaces)
			cairo_surface_destroy(entry.second.surface);
		surfaces.clear();
		cachedPixels = 0;
	}
	cairo_surface_t* s = ImageSurface(image, kMaxSourceSide);
	if(!s)
		return nullptr;
	surfaces.emplace(serial, CachedSurface{image, s});
	cachedPixels += pixels;
	return cairo_surface_reference(s);
}

void CairoDraw::Attach(cairo_t* context)
{
	cr = context;
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
	cairo_font_options_t* options = cairo_font_options_create();
	// Glyphs go exactly where the integer advances put them.
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
	cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
	cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
	cairo_set_font_options(cr, options);
	cairo_font_options_destroy(options);
}

void CairoDraw::DrawRect(int x, int y, int cx, int cy, Color color)
{
	if(color.IsNull() || cx <= 0 || cy <= 0)
		return;
	BeforeOperation();
	SetColor(cr, color);
	cairo_rectangle(cr, x, y, cx, cy);
	cairo_fill(cr);
}

void CairoDraw::DrawLine(int x1, int y1, int x2, int y2, int width, Color color)
{
	if(color.IsNull() || (x1 == x2 && y1 == y2))
		return;
	int w = std::max(width, 1);
	// Horizontal and vertical lines cover whole pixels, as a raster line does: from
	// the first point up to, not including, the last, `w` pixels thick around it.
	int half = (w - 1) / 2;
	if(y1 == y2) {
		int l = x1 < x2 ? x1 : x2 + 1;
		DrawRect(l, y1 - half, std::abs(x2 - x1), w, color);
		return;
	}
	if(x1 == x2) {
		int t = y1 < y2 ? y1 : y2 + 1;
		DrawRect(x1 - half, t, w, std::abs(y2 - y1), color);
		return;
	}
	BeforeOperation();
	SetColor(cr, color);
	double c = (w & 1) ? 0.5 : 0; // odd widths run through pixel centres
	cairo_new_path(cr);
	cairo_move_to(cr, x1 + c, y1 + c);
	cairo_line_to(cr, x2 + c, y2 + c);
	cairo_set_line_width(cr, w);
	cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
	cairo_stroke(cr);
}

void CairoDraw::DrawGlyphs(int x, int y, const GlyphRun& run, Color ink)
{
	if(ink.IsNull() || run.glyphs.empty() || run.font.GetHeight() <= 0)
		return;
	FontInfo fi = run.font.Info();
	if(!fi.IsFound()) {
		fi.GetFace()->resolved->ReportMissing();
		return;
	}
	BeforeOperation();
	// FreeType scales a face to at most 65535 pixels to the em; cairo asked for more
	// puts the face itself in an error state, and no text in it is drawn again.
	int em = run.font.GetHeight();
	double emX = em, emY = 0, emX2 = 0, emY2 = em;
	cairo_user_to_device_distance(cr, &emX, &emY);
	cairo_user_to_device_distance(cr, &emX2, &emY2);
	if(std::hypot(emX, emY) > 65535 || std::hypot(emX2, emY2) > 65535)
		return;
	std::vector<cairo_glyph_t> glyphs;
	glyphs.reserve(run.glyphs.size());
	for(const GlyphRun::Glyph& g : run.glyphs)
		glyphs.push_back({g.index, double(x) + g.x, double(y) + g.y});
	SetColor(cr, ink);
	cairo_set_font_face(cr, fi.GetFace()->resolved->cairo);
	cairo_set_font_size(cr, em);
	if(!run.HasTextMap()) {
		cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
		return;
	}
	// The characters go with their glyphs, so that a PDF reader extracts the text.
	std::vector<cairo_text_cluster_t> clusters;
	clusters.reserve(run.clusters.size());
	for(const GlyphRun::Cluster& c : run.clusters)
		clusters.push_back({c.bytes, c.glyphs});
	cairo_show_text_glyphs(cr, run.text.data(), int(run.text.size()), glyphs.data(), int(glyphs.size()), clusters.data(),
	                       int(clusters.size()),
	                       run.rightToLeft ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t(0));
}

void CairoDraw::DrawImage(int x, int y, int cx, int cy, const Image& image)
{
	PaintImage(x, y, cx, cy, image, Color());
}

void CairoDraw::DrawImage(int x, int y, int cx, int cy, const Image& image, Color color)
{
	if(!color.IsNull())
		PaintImage(x, y, cx, cy, image, color);
}

void CairoDraw::DrawImageOnce(int x, int y, int cx, int cy, const Image& image)
{
	PaintImage(x, y, cx, cy, image, Color(), false);
}

bool CairoDraw::Shows(int x, int y, int cx, int cy) const
{
	if(cx <= 0 || cy <= 0)
		return false;
	double x1, y1, x2, y2;
	cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
	return x < x2 && y < y2 && x + double(cx) > x1 && y + double(cy) > y1;
}

// The image scaled into the rectangle: its own pixels, or with a mask colour the colour
// wherever the image is opaque. `keep` keeps its surface for the image's next use.
void CairoDraw::PaintImage(int x, int y, int cx, int cy, const Image& image, Color mask, bool keep)
{
	if(image.IsEmpty() || cx <= 0 || cy <= 0)
		return;
	BeforeOperation();
	cairo_surface_t* surface = keep ? SurfaceOf(image) : ImageSurface(image, kMaxSourceSide);
	if(!surface)
		return; // no memory for its pixels
	cairo_save(cr);
	cairo_rectangle(cr, x, y, cx, cy);
	cairo_clip(cr);
	const bool masked = !mask.IsNull();
	if(masked)
		SetColor(cr, mask);
	cairo_pattern_t* p = ImagePattern(surface, x, y, cx, cy, masked);
	cairo_surface_destroy(surface);
	if(masked)
		cairo_mask(cr, p);
	else {
		cairo_set_source(cr, p);
		cairo_paint(cr);
	}
	cairo_pattern_destroy(p);
	cairo_restore(cr);
}

void CairoDraw::DrawEllipse(const Rect& r, Color fill, int pen, Color penColor)
{
	if(r.Width() <= 0 || r.Height() <= 0)
		return;
	bool outline = pen > 0 && !penColor.IsNull();
	if(fill.IsNull() && !outline)
		return;
	BeforeOperation();
	cairo_new_path(cr);
	cairo_save(cr);
	cairo_translate(cr, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
	cairo_scale(cr, r.Width() / 2.0, r.Height() / 2.0);
	cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
	cairo_restore(cr);
	if(!fill.IsNull()) {
		SetColor(cr, fill);
		cairo_fill_preserve(cr);
	}
	if(outline) {
		SetColor(cr, penColor);
		cairo_set_line_width(cr, pen);
		cairo_stroke_preserve(cr);
	}
	cairo_new_path(cr);
}

void CairoDraw::DrawArc(const Rect& r, Point start, Point end, int width, Color color)
{
	if(r.Width() <= 0 || r.Height() <= 0 || color.IsNull())
		return;
	BeforeOperation();
	double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
	double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
	// Angles of the rays on the unit circle that the ellipse is scaled from.
	double a0 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
	double a1 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
	if(std::abs(a0 - a1) < 1e-12)
		a1 = a0 - 2 * M_PI;
	cairo_new_path(cr);
	cairo_save(cr);
	cairo_translate(cr, cx, cy);
	cairo_scale(cr, rx, ry);
	// With y growing downward, counter-clockwise on the screen is decreasing angle.
	cairo_arc_negative(cr, 0, 0, 1, a0, a1);
	cairo_restore(cr);
	SetColor(cr, color);
	cairo_set_line_width(cr, std::max(width, 1));
	cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
	cairo_stroke(cr);
}

void CairoDraw::Offset(int x, int y)
{
	cairo_save(cr);
	cairo_translate(cr, x, y);
	open++;
}

void CairoDraw::Clip(const Rect& r)
{
	cairo_save(cr);
	cairo_rectangle(cr, r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
	cairo_clip(cr);
	open++;
}

void CairoDraw::Clipoff(const Rect& r)
{
	Clip(r);
	cairo_translate(cr, r.left, r.top);
}

void CairoDraw::End()
{
	if(open == 0)
		return;
	cairo_restore(cr);
	open--;
}

} // namespace fw::detail
