/*
 * Turns rich text into a flat column of printable slices. Txt walks the text's parts in order.
 * Para shapes each paragraph with pango and yields one slice per wrapped line. Table lays out each
 * cell's text recursively through Txt and yields one slice per row, or several bands when a row is
 * taller than pageHeight. Each slice's paint closure holds shared ownership of its line or cell
 * data, so slices stay usable after the call. Layout must set pageHeight before Txt runs, since
 * MaxGap and row cutting read it.
 */
#include <framework/richtext/RichLayout.h>

#include <framework/core/Text.h>
#include <framework/draw/Font.h>
#include <framework/draw/TextShaping.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace fw::detail {

namespace {

// Pango counts in 1/1024 of the layout's unit; its coordinates are ints, so a very
// long paragraph is laid out in pieces of about this many bytes.
constexpr size_t kMaxLayoutBytes = 32768;
// Caps all stops in one layout, including those generated from tabSize.
constexpr int kMaxTabStops = 256;
constexpr int kMaxHeight = INT_MAX / 4; // of a row: sums of heights stay within an int

// Rounds pango's fixed-point value to the nearest unit: 1536 is 1.5 and gives 2; -512 is -0.5 and
// gives -1.
int ToUnits(int64 pango) { return int(std::lround(double(pango) / PANGO_SCALE)); }

// One piece of a line as the target draws it.
struct Run {
	// From the left edge of the paragraph's box, left margin included.
	int x = 0;
	// Computed as the difference of rounded edges, so consecutive runs meet without gaps or
	// overlaps.
	int width = 0;
	GlyphRun glyphs;
	Font font; // the part's: its underline and strike-out
	Color ink;
	Color paper;
	// Upward shift of the baseline; the painter subtracts it, so superscripts go up and subscripts
	// down.
	int rise = 0;
	// Null for text; when set, the run paints the object instead of glyphs.
	RichObject object;
};

struct Line {
	int top = 0; // from the top of the paragraph's lines
	int height = 0;
	int baseline = 0; // from the line's top
	std::vector<Run> runs;
};

// Where each part of a paragraph stands in the text handed to pango.
struct PartSpan {
	// Byte offsets into the piece's text, end exclusive; spans follow each other in order, which
	// the binary search in LayoutPiece relies on.
	int start = 0, end = 0;
	const RichPara::Part* part = nullptr; // null for a bullet
	CharFormat format;
	// Face at the script-scaled height, replaced by the standard face when not found.
	Font font;
};

// A font that the target can draw: a named face that fontconfig cannot find gives
// the standard face instead of text that is not drawn.
Font DrawableFont(const CharFormat& f, int height)
{
	// A height of at least 1, so a zero or negative size still gives a font.
	Font font = f.GetFont().Height(std::max(height, 1));
	if(!font.Info().IsFound())
		font.Face(Font::STDFONT);
	return font;
}

int ScriptHeight(const CharFormat& f)
{
	// Scripts are two thirds high: height 30 gives 20; height 1 gives 0, raised to 1.
	return f.script == CharFormat::NORMALSCRIPT ? f.height : std::max(f.height * 2 / 3, 1);
}

int ScriptRise(const CharFormat& f)
{
	// Height 30 lifts a superscript by 10 and lowers a subscript by 6.
	switch(f.script) {
	case CharFormat::SUPERSCRIPT: return f.height / 3;
	case CharFormat::SUBSCRIPT: return -f.height / 5;
	}
	return 0;
}

PangoTabAlign TabAlign(int align)
{
	switch(align) {
	case TabStop::RIGHT: return PANGO_TAB_RIGHT;
	case TabStop::CENTER: return PANGO_TAB_CENTER;
	}
	// Any other alignment, left included, gives a left tab.
	return PANGO_TAB_LEFT;
}

PangoFontDescription* Description(const Font& font)
{
	PangoFontDescription* d = pango_font_description_new();
	FontInfo info = font.Info();
	String family = info.IsFound() ? info.GetFamily() : String("sans-serif");
	pango_font_description_set_family(d, family.c_str());
	pango_font_description_set_weight(d, font.IsBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
	pango_font_description_set_style(d, font.IsItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
	// Absolute size: the height in target units times PANGO_SCALE, not in points.
	pango_font_description_set_absolute_size(d, double(font.GetHeight()) * PANGO_SCALE);
	return d;
}

// Sets the attribute's byte range and hands it to the list, which owns it from then on.
void Insert(PangoAttrList* list, PangoAttribute* a, int start, int end)
{
	a->start_index = start;
	a->end_index = end;
	pango_attr_list_insert(list, a);
}

} // namespace

struct RichLayout::Impl {
	// One pango context owned by this object, released in the destructor; every layout is made
	// from it.
	PangoContext* context = nullptr;
	int pageHeight = 0; // rows taller than this are cut into bands of it; 0: no pages

	// Spaces and margins that text asks for are at most a page: no text makes more
	// than a blank page of one of them.
	int MaxGap() const { return pageHeight > 0 ? pageHeight : kMaxHeight; }

	Impl()
	{
		// Built on cairo's default font map.
		context = pango_font_map_create_context(pango_cairo_font_map_get_default());
		// Unhinted metrics: widths scale with the size, as on a printed page.
		cairo_font_options_t* options = cairo_font_options_create();
		cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
		cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
		pango_cairo_context_set_font_options(context, options);
		cairo_font_options_destroy(options);
	}
	~Impl() { g_object_unref(context); }

	// Concatenates the slices of each part in order; Table calls back into this for each cell's
	// text.
	std::vector<Slice> Txt(const RichTxt& txt, int width)
	{
		std::vector<Slice> out;
		for(int i = 0; i < txt.GetPartCount(); i++) {
			std::vector<Slice> s = txt.IsTable(i) ? Table(txt.GetTable(i), width) : Para(txt.GetPara(i), width);
			for(Slice& slice : s)
				out.push_back(std::move(slice));
		}
		return out;
	}

	std::vector<Slice> Para(const RichPara& para, int width);
	void LayoutPiece(const RichPara& para, const std::vector<PartSpan>& spans, const String& text, bool first,
	                 int width, std::vector<Line>& lines, int& top);
	std::vector<Slice> Table(const RichTable& table, int width);
};

// Shapes one piece of a paragraph and appends its lines to `lines`, each placed at `top` plus its
// offset within the piece. On return `top` has moved down by the piece's height, so the next piece
// follows directly below. Only the first piece gets a positive first-line indent; later pieces
// only take a negative one.
void RichLayout::Impl::LayoutPiece(const RichPara& para, const std::vector<PartSpan>& spans, const String& text,
                                   bool first, int width, std::vector<Line>& lines, int& top)
{
	const RichPara::Format& f = para.format;
	PangoLayout* layout = pango_layout_new(context);
	// At least 1, so margins wider than the width still give pango a positive width.
	int available = std::max(width - f.lm - f.rm, 1);
	// Clamped so that the width times PANGO_SCALE fits in pango's int.
	pango_layout_set_width(layout, int(std::min<int64>(int64(available) * PANGO_SCALE, INT32_MAX / 2)));
	pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
	// With a bullet the indent hangs: the bullet at the margin, the text at margin + indent.
	int indent = f.bullet ? -std::abs(f.indent) : f.indent;
	// Indents are clamped to half the int range, so the scaled value cannot overflow.
	if(first)
		pango_layout_set_indent(layout, int(std::clamp<int64>(int64(indent) * PANGO_SCALE, -INT32_MAX / 2, INT32_MAX / 2)));
	else if(indent < 0)
		pango_layout_set_indent(layout, int(std::max<int64>(int64(indent) * PANGO_SCALE, -INT32_MAX / 2)));
	// Other values keep pango's left alignment; justify stretches lines while staying left
	// aligned.
	switch(f.align) {
	case ParaFormat::CENTER: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
	case ParaFormat::RIGHT: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
	case ParaFormat::JUSTIFY: pango_layout_set_justify(layout, TRUE); break;
	}
	// Tab stops count from the left edge of the text area, the layout from the margin.
	PangoTabArray* tabs = pango_tab_array_new(0, FALSE);
	// Number of stops added so far; it also sizes the array.
	int n = 0;
	auto addTab = [&](PangoTabAlign align, int pos) {
		// Stops at or left of the margin are dropped, as is any stop past kMaxTabStops.
		if(pos <= 0 || n >= kMaxTabStops)
			return;
		// Grows the array by one slot for each accepted stop.
		pango_tab_array_resize(tabs, ++n);
		pango_tab_array_set_tab(tabs, n - 1, align, pos * PANGO_SCALE);
	};
	// The bullet's tab lands at the hanging indent, so the text after the bullet starts there.
	if(f.bullet)
		addTab(PANGO_TAB_LEFT, std::abs(f.indent));
	for(const TabStop& t : f.tabs)
		addTab(TabAlign(t.align), t.pos - f.lm);
	// Regular stops every tabSize within the available width: tabSize 100 and available 350 add
	// 100, 200 and 300.
	if(f.tabSize > 0)
		for(int pos = f.tabSize; pos < available && n < kMaxTabStops; pos += f.tabSize)
			addTab(PANGO_TAB_LEFT, pos);
	if(n) {
		// Sorted because bullet, explicit and regular stops are added out of order.
		pango_tab_array_sort(tabs);
		pango_layout_set_tabs(layout, tabs);
	}
	// The layout keeps its own copy, so this array is freed right away.
	pango_tab_array_free(tabs);

	// Paragraph font as the default; each span overrides it with its own attributes.
	PangoFontDescription* base = Description(DrawableFont(f, f.height));
	pango_layout_set_font_description(layout, base);
	pango_font_description_free(base);
	PangoAttrList* attrs = pango_attr_list_new();
	for(const PartSpan& s : spans) {
		// An object becomes a shape attribute: a box sz wide whose bottom sits on the baseline,
		// since its y is -cy.
		if(s.part && s.part->IsObject()) {
			Size sz = s.part->object.GetSize();
			PangoRectangle r = {0, -sz.cy * PANGO_SCALE, sz.cx * PANGO_SCALE, sz.cy * PANGO_SCALE};
			Insert(attrs, pango_attr_shape_new(&r, &r), s.start, s.end);
			continue;
		}
		PangoFontDescription* d = Description(s.font);
		Insert(attrs, pango_attr_font_desc_new(d), s.start, s.end);
		pango_font_description_free(d);
		// The rise attribute is only added when it is nonzero.
		if(int rise = ScriptRise(s.format))
			Insert(attrs, pango_attr_rise_new(rise * PANGO_SCALE), s.start, s.end);
	}
	pango_layout_set_text(layout, text.data(), int(text.size()));
	pango_layout_set_attributes(layout, attrs);
	// The layout holds its own reference, so this one is dropped.
	pango_attr_list_unref(attrs);

	PangoLayoutIter* it = pango_layout_get_iter(layout);
	int pieceTop = top;
	do {
		PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(it);
		PangoRectangle logical;
		pango_layout_iter_get_line_extents(it, nullptr, &logical);
		Line line;
		// logical.y is the line's offset within the piece.
		line.top = pieceTop + ToUnits(logical.y);
		line.height = std::max(ToUnits(logical.height), 1);
		// The iterator's baseline counts from the piece's top; subtracting the line's y makes it
		// relative to the line.
		line.baseline = ToUnits(pango_layout_iter_get_baseline(it)) - ToUnits(logical.y);
		// Starts at the line's logical x, which already includes alignment and indent.
		int64 x = logical.x;
		for(GSList* l = pl->runs; l; l = l->next) {
			PangoGlyphItem* gi = static_cast<PangoGlyphItem*>(l->data);
			// Byte offset of the run's first character in the piece text.
			int offset = gi->item->offset;
			int64 runWidth = pango_glyph_string_get_width(gi->glyphs);
			// Finds the first span whose end lies past the offset, which is the span holding the
			// run's first byte: with spans [0,5) and [5,9), offset 5 picks the second.
			auto span = std::upper_bound(spans.begin(), spans.end(), offset,
			                             [](int o, const PartSpan& s) { return o < s.end; });
			// A run past every span still advances x but draws nothing.
			if(span == spans.end()) {
				x += runWidth;
				continue;
			}
			Run run;
			run.x = f.lm + ToUnits(x);
			// With x 512 and runWidth 1024, this gives ToUnits(1536) - ToUnits(512) = 2 - 1 = 1.
			run.width = ToUnits(x + runWidth) - ToUnits(x);
			run.ink = span->format.ink;
			run.paper = span->format.paper;
			run.rise = ScriptRise(span->format);
			if(span->part && span->part->IsObject()) {
				run.object = span->part->object;
			}
			else {
				run.font = span->font;
				run.glyphs = GlyphRunOf(gi, text, span->font);
			}
			line.runs.push_back(std::move(run));
			x += runWidth;
		}
		lines.push_back(std::move(line));
	} while(pango_layout_iter_next_line(it));
	pango_layout_iter_free(it);
	PangoRectangle extent;
	pango_layout_get_extents(layout, nullptr, &extent);
	// Advances by the piece's logical height, so the next piece starts right under it.
	top = pieceTop + ToUnits(extent.height);
	g_object_unref(layout);
}

// Lays out a paragraph as one slice per line. The paragraph's bytes are gathered into pieces, and
// each piece is shaped into one shared line list. Each slice's paint draws its own line from that
// list. Space before goes only to the first line's slice, space after only to the last.
std::vector<Slice> RichLayout::Impl::Para(const RichPara& para, int width)
{
	const RichPara::Format& f = para.format;
	// The paragraph's text in pieces that pango's coordinates can hold.
	std::vector<std::pair<String, std::vector<PartSpan>>> pieces(1);
	// Appends text as a new span of the current piece, starting a new piece once the current one
	// has passed kMaxLayoutBytes, so a span never crosses pieces.
	auto add = [&](const String& text, const RichPara::Part* part, const CharFormat& format) {
		if(pieces.back().first.size() > kMaxLayoutBytes)
			pieces.emplace_back();
		auto& [buffer, spans] = pieces.back();
		PartSpan s;
		s.start = int(buffer.size());
		buffer += text;
		s.end = int(buffer.size());
		s.part = part;
		s.format = format;
		s.font = DrawableFont(format, ScriptHeight(format));
		spans.push_back(std::move(s));
	};
	// A bullet adds a span with no part, in the paragraph's own format.
	if(f.bullet && f.bullet != 9)
		add("\xe2\x80\xa2\t", nullptr, f); // a round bullet, then the text at the hanging indent
	for(const RichPara::Part& part : para.part) {
		if(part.IsObject()) {
			add("\xef\xbf\xbc", &part, part.format);
			continue;
		}
		// Capitals are upper-cased before layout, so span offsets and glyphs refer to the
		// upper-cased bytes.
		String text = part.format.capitals ? ToUpper(part.text) : part.text;
		// Cuts long text into chunks of about kMaxLayoutBytes, so each chunk can fall into its own
		// piece.
		for(size_t at = 0; at < text.size();) {
			size_t take = std::min(text.size() - at, kMaxLayoutBytes);
			// Steps over UTF-8 continuation bytes (10xxxxxx), so a chunk ends before a lead byte.
			while(at + take < text.size() && (static_cast<unsigned char>(text[at + take]) & 0xC0) == 0x80)
				take++; // never split a character
			add(text.substr(at, take), &part, part.format);
			at += take;
		}
	}
	// Shared, so each slice's paint keeps the lines alive after this returns.
	auto lines = std::make_shared<std::vector<Line>>();
	int top = 0;
	for(size_t i = 0; i < pieces.size(); i++)
		LayoutPiece(para, pieces[i].second, pieces[i].first, i == 0, width, *lines, top);

	std::vector<Slice> out;
	for(size_t i = 0; i < lines->size(); i++) {
		const Line& line = (*lines)[i];
		bool firstLine = i == 0, lastLine = i + 1 == lines->size();
		// Clamped to [0, MaxGap()]: a negative space becomes 0, and with no pages the cap is
		// kMaxHeight.
		int before = firstLine ? std::clamp(f.before, 0, MaxGap()) : 0;
		int after = lastLine ? std::clamp(f.after, 0, MaxGap()) : 0;
		Slice s;
		s.height = before + line.height + after;
		s.pageBefore = firstLine && f.newPage;
		// keep forbids a page break inside the paragraph; keepNext ties only the last line to the
		// next slice.
		s.keepNext = (f.keep && !lastLine) || (f.keepNext && lastLine);
		// Captures the index and before, and reads the line when painting.
		s.paint = [lines, i, before](Draw& w, int x, int y) {
			const Line& line = (*lines)[i];
			int top = y + before;
			for(const Run& r : line.runs) {
				if(!r.paper.IsNull())
					w.DrawRect(x + r.x, top, r.width, line.height, r.paper);
				// The rise is subtracted, so a positive rise draws higher on the page.
				int baseline = top + line.baseline - r.rise;
				if(!r.object.IsNull()) {
					Size sz = r.object.GetSize();
					// The object's bottom sits on the baseline, as its shape attribute was sized.
					r.object.Paint(w, Rect(x + r.x, baseline - sz.cy, x + r.x + sz.cx, baseline));
					continue;
				}
				// A null ink draws black.
				Color ink = r.ink.IsNull() ? Color(0, 0, 0) : r.ink;
				w.DrawGlyphs(x + r.x, baseline, r.glyphs, ink);
				// Underline and strike-out span the run's whole width in the run's font.
				w.DrawTextLines(x + r.x, baseline, r.width, r.font, ink);
			}
		};
		out.push_back(std::move(s));
	}
	return out;
}

// Lays out a table as one slice per row, or as several bands for a row taller than pageHeight.
// Column edges come from the column weights scaled into the inner width. Each cell's text goes
// through Txt, and a row is as tall as its tallest cell, capped at kMaxHeight. Rows before the
// header index become slices repeated above every later slice.
std::vector<Slice> RichLayout::Impl::Table(const RichTable& table, int width)
{
	const TableFormat& f = table.format;
	// At least one column, so the even split never divides by zero.
	int columns = std::max(table.GetColumns(), 1);
	// At least one unit per column.
	int inner = std::max(width - f.lm - f.rm, columns);
	int64 total = 0;
	for(int c = 0; c < table.GetColumns(); c++)
		total += f.column[c];
	std::vector<int> edge(columns + 1);
	for(int c = 0; c <= columns; c++) {
		int64 sum = 0;
		for(int k = 0; k < c && k < table.GetColumns(); k++)
			sum += f.column[k];
		// Edge c is lm plus the weights of the columns before c, scaled into inner: weights 1 and
		// 3 with inner 400 give lm, lm+100 and lm+400. All-zero weights split the width evenly.
		edge[c] = f.lm + int(total > 0 ? sum * inner / total : int64(inner) * c / columns);
	}
	// The last edge is pinned to lm + inner, whatever the weights give.
	edge[columns] = f.lm + inner;

	struct CellBox {
		std::vector<Slice> content;
		Rect rect; // relative to the row's top-left, content inset applied in painting
		CellFormat format;
	};
	std::vector<Slice> rows;
	int rowCount = table.GetRows();
	// At most rowCount - 1, so the last row is always body; 0 means no header.
	int header = std::clamp(f.header, 0, std::max(rowCount - 1, 0));
	size_t headerSlices = 0;
	for(int r = 0; r < rowCount; r++) {
		if(r == header)
			headerSlices = rows.size();
		auto cells = std::make_shared<std::vector<CellBox>>();
		int height = 0;
		// Cells beyond the column count are ignored.
		for(int c = 0; c < int(table.cell[r].size()) && c < columns; c++) {
			const RichCell& cell = table.cell[r][c];
			CellBox box;
			box.format = cell.format;
			int cellWidth = edge[c + 1] - edge[c];
			// The cell's text is laid out within the cell width minus its margins, at least 1.
			box.content = Txt(cell.text, std::max(cellWidth - cell.format.lm - cell.format.rm, 1));
			box.format.tm = std::min(box.format.tm, MaxGap());
			box.format.bm = std::min(box.format.bm, MaxGap());
			// int64, so summing many slice heights cannot overflow before the clamp.
			int64 contentHeight = box.format.tm + box.format.bm;
			for(const Slice& s : box.content)
				contentHeight += s.height;
			// The row height is the largest of the running height, this cell's content and its
			// capped minimum height, never above kMaxHeight.
			height = int(std::min<int64>(std::max<int64>({height, contentHeight, std::min(cell.format.minHeight, MaxGap())}),
			                             kMaxHeight));
			box.rect = Rect(edge[c], 0, edge[c + 1], 0);
			cells->push_back(std::move(box));
		}
		for(CellBox& box : *cells)
			box.rect.bottom = height;
		bool firstRow = r == 0, lastRow = r + 1 == rowCount;
		// Paints the row at (x, y); of the cell contents only those that start in its
		// rows [from, to), or cover them whole, are drawn.
		auto paintRow = [cells, f, firstRow, lastRow, left = edge[0], right = edge[columns]](
							Draw& w, int x, int y, int from, int to) {
			for(const CellBox& box : *cells) {
				Rect rc(x + box.rect.left, y + box.rect.top, x + box.rect.right, y + box.rect.bottom);
				if(!box.format.color.IsNull())
					w.DrawRect(rc, box.format.color);
				int cy = box.format.tm;
				for(const Slice& content : box.content) {
					// A slice that starts above the band and reaches its bottom is drawn too, so
					// content taller than a band shows in each band; the band's clip trims it.
					if((cy >= from && cy < to) || (cy < from && cy + content.height >= to))
						content.paint(w, rc.left + box.format.lm, y + cy);
					cy += content.height;
				}
				if(!f.gridColor.IsNull() && f.grid > 0) {
					// Grid lines are drawn inside each cell's rectangle, f.grid thick.
					w.DrawRect(rc.left, rc.top, rc.Width(), f.grid, f.gridColor);
					w.DrawRect(rc.left, rc.bottom - f.grid, rc.Width(), f.grid, f.gridColor);
					w.DrawRect(rc.left, rc.top, f.grid, rc.Height(), f.gridColor);
					w.DrawRect(rc.right - f.grid, rc.top, f.grid, rc.Height(), f.gridColor);
				}
			}
			if(!f.frameColor.IsNull() && f.frame > 0) {
				// The first cell's height serves for the frame because every cell was stretched to
				// the row height.
				int h = cells->empty() ? 0 : (*cells)[0].rect.Height();
				w.DrawRect(x + left, y, f.frame, h, f.frameColor);
				w.DrawRect(x + right - f.frame, y, f.frame, h, f.frameColor);
				if(firstRow)
					w.DrawRect(x + left, y, right - left, f.frame, f.frameColor);
				if(lastRow)
					w.DrawRect(x + left, y + h - f.frame, right - left, f.frame, f.frameColor);
			}
		};
		// The whole row as one slice, painted with unbounded limits.
		if(pageHeight <= 0 || height <= pageHeight) {
			Slice s;
			s.height = height;
			s.paint = [paintRow](Draw& w, int x, int y) { paintRow(w, x, y, INT_MIN, INT_MAX); };
			rows.push_back(std::move(s));
			continue;
		}
		// A row taller than a page goes on over several pages, a band of it on each,
		// cut between the lines of its tallest cell where they allow it.
		std::vector<int> cuts;
		const CellBox* tallest = nullptr;
		int tallestHeight = -1;
		// Picks the cell with the most content; its slice bottoms are the preferred cut points.
		for(const CellBox& box : *cells) {
			int h = 0;
			for(const Slice& c : box.content)
				h += c.height;
			if(h > tallestHeight)
				tallest = &box, tallestHeight = h;
		}
		if(tallest) {
			// Cuts are absolute offsets in the row, starting below the cell's top margin.
			int at = tallest->format.tm;
			for(const Slice& c : tallest->content)
				cuts.push_back(at += c.height);
		}
		// Each band ends pageHeight below its top, pulled up to the last cut inside it: pageHeight
		// 100, cuts 40, 90 and 150 and height 250 give bands 0-90, 90-150 and 150-250. The last
		// band is never pulled up.
		for(int top = 0; top < height;) {
			int bottom = std::min(top + pageHeight, height);
			auto fit = std::upper_bound(cuts.begin(), cuts.end(), bottom);
			if(bottom < height && fit != cuts.begin() && *(fit - 1) > top)
				bottom = *(fit - 1);
			Slice band;
			band.height = bottom - top;
			band.paint = [paintRow, top, bottom, left = edge[0], right = edge[columns]](Draw& w, int x, int y) {
				// Clipped to the band; the row is drawn shifted up by top, so the band's part
				// lands at y.
				w.Clip(Rect(x + left, y, x + right, y + bottom - top));
				paintRow(w, x, y - top, top, bottom);
				w.End();
			};
			rows.push_back(std::move(band));
			top = bottom;
		}
	}
	if(headerSlices > 0) {
		// The header slices, shared by every later slice.
		auto head = std::make_shared<std::vector<Slice>>(rows.begin(), rows.begin() + headerSlices);
		for(size_t i = 0; i < headerSlices; i++)
			rows[i].keepNext = true; // a header row never ends a page
		// Every body slice, each band included, carries the header.
		for(size_t i = headerSlices; i < rows.size(); i++)
			rows[i].header = head;
	}
	return rows;
}

RichLayout::RichLayout() : impl(std::make_unique<Impl>()) {}
RichLayout::~RichLayout() = default;

std::vector<Slice> RichLayout::Layout(const RichTxt& txt, int width, int pageHeight)
{
	// Each call overwrites the page height used by this layout.
	impl->pageHeight = pageHeight;
	return impl->Txt(txt, width);
}

} // namespace fw::detail
