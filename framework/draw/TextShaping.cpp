#include <framework/draw/FontFace.h>
#include <framework/draw/TextShaping.h>

#include <framework/core/Saturating.h>
#include <framework/core/Text.h>
#include <framework/core/Utf.h>

#include <fribidi.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace fw {

namespace {

// Pango keeps sizes and positions as ints of 1/1024 unit: past this many units of
// height times characters its numbers could overflow, and the face's own glyphs are
// drawn instead.
constexpr int64 kMaxShapedExtent = int64(1) << 20;

int ToUnits(int64 pango) { return int(std::lround(double(pango) / PANGO_SCALE)); }

// Characters whose glyphs depend on their neighbours (joining, reordering, marks
// placed on a base) or that run right to left.
bool NeedsShaping(int ch)
{
	struct Range {
		int first, last;
	};
	static const Range ranges[] = {
		{0x0300, 0x036F},   // combining marks
		{0x0590, 0x11FF},   // Hebrew, Arabic, Syriac, Thaana, N'Ko, the Indic scripts, Thai, Lao, Tibetan, Myanmar, Hangul jamo
		{0x1700, 0x1CFF},   // Philippine scripts, Khmer, Mongolian, Limbu, Buginese, Balinese ...
		{0x1DC0, 0x1DFF},   // combining marks
		{0x200C, 0x200F},   // joiners and direction marks
		{0x202A, 0x202E},   // direction embeddings
		{0x2066, 0x2069},   // direction isolates
		{0x20D0, 0x20FF},   // combining marks for symbols
		{0xA800, 0xABFF},   // Syloti Nagri to Meetei Mayek
		{0xD7B0, 0xD7FF},   // Hangul jamo
		{0xFB1D, 0xFDFF},   // Hebrew and Arabic presentation forms
		{0xFE00, 0xFE0F},   // variation selectors
		{0xFE20, 0xFE2F},   // combining half marks
		{0xFE70, 0xFEFF},   // Arabic presentation forms
		{0x10800, 0x1EFFF}, // the historic and right-to-left scripts beyond the first plane
	};
	for(const Range& r : ranges)
		if(ch >= r.first && ch <= r.last)
			return true;
	return false;
}

// The face pango drew an item in, as a Font of the requested height and style; `exact`
// says whether that Font resolves to the very file pango used, so that its glyph
// numbers hold.
Font FontOfPango(PangoFont* used, const Font& requested, bool& exact)
{
	exact = false;
	if(!used || !PANGO_IS_FC_FONT(used))
		return requested;
	FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(used));
	FcChar8* family = nullptr;
	FcChar8* file = nullptr;
	int index = 0;
	if(!pattern || FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch ||
	   FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch)
		return requested;
	FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
	auto sameFile = [&](const Font& f) {
		FontInfo info = f.Info();
		const detail::ResolvedFace* face = info.IsFound() ? info.GetFace()->resolved.get() : nullptr;
		return face && face->file == reinterpret_cast<const char*>(file) && face->ft->face_index == index;
	};
	if((exact = sameFile(requested)))
		return requested;
	Font fallback = requested;
	fallback.Face(Font::FindFaceNameIndex(reinterpret_cast<const char*>(family)));
	if(!fallback.Info().IsFound())
		return requested;
	// The family's file for the style asked for may lack the script (an oblique face
	// without Arabic): pango then took another file of the family, which a plainer
	// style names.
	for(auto [bold, italic] : {std::pair{requested.IsBold(), requested.IsItalic()}, {requested.IsBold(), false}, {false, requested.IsItalic()}, {false, false}}) {
		Font styled = fallback;
		styled.Bold(bold).Italic(italic);
		if((exact = sameFile(styled)))
			return styled;
	}
	return fallback;
}

// The text as UTF-8 for pango, with the UTF-16 unit where each byte's character
// starts. Control characters, which the face's own drawing leaves out, become zero
// width spaces.
struct PangoText {
	String utf8;
	std::vector<int> unitOf; // one entry per byte and one past the end

	explicit PangoText(const WString& text)
	{
		std::vector<int> points = detail::CodeUnitsAsPoints(text);
		for(size_t i = 0; i < points.size(); i++) {
			if(!points[i])
				continue; // the second unit of a pair
			AppendUtf8(utf8, points[i] < 32 ? 0x200B : char32_t(points[i]));
			unitOf.resize(utf8.size(), int(i));
		}
		unitOf.push_back(int(text.size()));
	}
};

// Every character the face has, and none that needs shaping: the face's own glyphs at
// their integer advances, as the metrics of FontInfo give them.
std::vector<GlyphRun> NominalRun(const std::vector<int>& points, const Font& font, const int* dx)
{
	FontInfo fi = font.Info();
	const detail::ResolvedFace& face = *fi.GetFace()->resolved;
	GlyphRun run;
	run.font = font;
	int64 pos = 0;
	for(size_t i = 0; i < points.size(); i++) {
		int ch = points[i];
		unsigned glyph = ch ? face.GetGlyph(ch).index : 0;
		if(glyph) {
			size_t before = run.text.size();
			AppendUtf8(run.text, char32_t(ch));
			run.glyphs.push_back({glyph, ClampToInt(pos), 0});
			run.clusters.push_back({int(run.text.size() - before), 1});
		}
		pos += dx ? dx[i] : (ch ? fi.GetWidth(ch) : 0);
	}
	run.width = ClampToInt(pos);
	return {std::move(run)};
}

PangoFontDescription* Description(const Font& font)
{
	PangoFontDescription* d = pango_font_description_new();
	pango_font_description_set_family(d, font.Info().GetFamily().c_str());
	pango_font_description_set_weight(d, font.IsBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
	pango_font_description_set_style(d, font.IsItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
	pango_font_description_set_absolute_size(d, double(font.GetHeight()) * PANGO_SCALE);
	return d;
}

// The glyphs of one cluster of an item, in drawing order, and the bytes of the text it
// shows: from its start up to the next cluster's start.
struct Group {
	int start, end;
	int first, count;
};

// The clusters of the item that start in the bytes [from, to) of the layout's text, in
// drawing order.
std::vector<Group> GroupsOf(const PangoGlyphItem* item, bool rightToLeft, int from, int to)
{
	const PangoGlyphString* g = item->glyphs;
	const int offset = item->item->offset, end = std::min(offset + item->item->length, to);
	std::vector<Group> groups;
	// Pango keeps log_clusters in order, rising left to right and falling right to left,
	// so only the glyphs of [from, end) are visited: the lines of one long item then cost
	// their own length each, not the item's.
	const int* clusters = g->log_clusters;
	const int* clustersEnd = clusters + g->num_glyphs;
	const int low = from - offset, high = end - offset;
	const int* first = rightToLeft ? std::lower_bound(clusters, clustersEnd, high - 1, std::greater<int>())
	                               : std::lower_bound(clusters, clustersEnd, low);
	const int* last = rightToLeft ? std::lower_bound(first, clustersEnd, low - 1, std::greater<int>())
	                              : std::lower_bound(first, clustersEnd, high);
	for(int i = int(first - clusters); i < int(last - clusters); i++) {
		int start = offset + g->log_clusters[i];
		if(start < from || start >= end)
			continue;
		if(groups.empty() || groups.back().start != start)
			groups.push_back({start, end, i, 0});
		groups.back().count++;
	}
	std::vector<int> starts;
	for(const Group& group : groups)
		starts.push_back(group.start);
	std::sort(starts.begin(), starts.end());
	for(Group& group : groups) {
		auto next = std::upper_bound(starts.begin(), starts.end(), group.start);
		group.end = next == starts.end() ? end : *next;
	}
	return groups;
}

// What one cluster put into the run: its glyphs drawn, and pango's advance for it.
struct GroupInk {
	int glyphs = 0;
	int64 width = 0;
};

// The glyph number in the run's face for pango's `glyph`, drawn for the character at
// byte `start` of `text`. `exact` says whether pango's face is the run's own.
unsigned GlyphIndex(PangoGlyph glyph, bool exact, const detail::ResolvedFace* face, const String& text, int start)
{
	unsigned index = 0; // a character no installed face has: the missing-glyph box
	if(!(glyph & PANGO_GLYPH_UNKNOWN_FLAG))
		index = exact ? glyph : 0;
	if(!exact && face && start < int(text.size())) {
		// Another file than pango's: its glyph numbers would not hold.
		char32_t c = 0;
		if(Utf8CharAt(text.data() + start, text.size() - size_t(start), c))
			index = face->GetGlyph(int(c)).index;
	}
	return index;
}

// Places the glyphs of the groups into the run, from the left, and sets its width.
std::vector<GroupInk> PlaceGlyphs(GlyphRun& run, const PangoGlyphString* g, const std::vector<Group>& groups,
                                  bool exact, const String& text, const ClusterAdvance& advance)
{
	FontInfo info = run.font.Info();
	const detail::ResolvedFace* face = info.IsFound() ? info.GetFace()->resolved.get() : nullptr;
	int64 pangoX = 0; // pango's position, without `advance`
	int64 x = 0;      // with it
	std::vector<GroupInk> ink(groups.size());
	for(size_t k = 0; k < groups.size(); k++) {
		const Group& group = groups[k];
		int64 within = 0;
		for(int i = group.first; i < group.first + group.count; i++) {
			const PangoGlyphGeometry& geometry = g->glyphs[i].geometry;
			PangoGlyph glyph = g->glyphs[i].glyph;
			if(glyph != PANGO_GLYPH_EMPTY) {
				unsigned index = GlyphIndex(glyph, exact, face, text, group.start);
				int gx = advance ? ClampToInt(x + ToUnits(within + geometry.x_offset))
				                 : ToUnits(pangoX + within + geometry.x_offset);
				run.glyphs.push_back({index, gx, ToUnits(geometry.y_offset)});
				ink[k].glyphs++;
			}
			within += geometry.width;
		}
		ink[k].width = within;
		pangoX += within;
		x += advance ? advance(group.start, group.end) : 0;
	}
	run.width = advance ? ClampToInt(x) : ToUnits(pangoX);
	return ink;
}

// The run's text and clusters, in reading order. A cluster that does not advance
// (marks placed on their base) joins the cluster before it, so that the character and
// its marks read as one; so does one without a glyph, which joins the one after it
// when it comes first.
void MapClusters(GlyphRun& run, const std::vector<Group>& groups, const std::vector<GroupInk>& ink, const String& text)
{
	std::vector<size_t> order(groups.size());
	for(size_t k = 0; k < order.size(); k++)
		order[k] = run.rightToLeft ? order.size() - 1 - k : k;
	int pendingBytes = 0;
	for(size_t k : order) {
		const Group& group = groups[k];
		int bytes = std::clamp(group.end, 0, int(text.size())) - std::clamp(group.start, 0, int(text.size()));
		if(bytes <= 0)
			continue;
		run.text += text.substr(size_t(group.start), size_t(bytes));
		if(!run.clusters.empty() && (ink[k].glyphs == 0 || ink[k].width == 0)) {
			run.clusters.back().bytes += bytes;
			run.clusters.back().glyphs += ink[k].glyphs;
			continue;
		}
		if(ink[k].glyphs == 0) {
			pendingBytes += bytes;
			continue;
		}
		run.clusters.push_back({bytes + pendingBytes, ink[k].glyphs});
		pendingBytes = 0;
	}
	if(run.clusters.empty())
		run.text.clear();
}

// Unicode's stream-safe text format holds a run of marks to 30 (it puts a combining
// grapheme joiner after the 30th); pango's shaping of one cluster costs the square of
// its length. The UTF-16 units where a longer run is cut, after every 30 marks of it.
std::vector<size_t> LongMarkRunCuts(const std::vector<int>& points)
{
	constexpr int kMaxMarks = 30;
	std::vector<size_t> cuts;
	int marks = 0;
	for(size_t i = 0; i < points.size(); i++) {
		if(!points[i])
			continue; // the second unit of a pair
		if(!g_unichar_ismark(gunichar(points[i]))) {
			marks = 0;
			continue;
		}
		if(++marks > kMaxMarks) {
			cuts.push_back(i);
			marks = 1;
		}
	}
	return cuts;
}

// The direction pango gives a paragraph of the text: its first strong character's.
PangoDirection ParagraphDirection(const std::vector<int>& points)
{
	for(int ch : points) {
		FriBidiCharType type = fribidi_get_bidi_type(FriBidiChar(ch));
		if(FRIBIDI_IS_STRONG(type))
			return FRIBIDI_IS_RTL(type) ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
	}
	return PANGO_DIRECTION_LTR;
}

PangoContext* NewContext()
{
	PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
	cairo_font_options_t* options = cairo_font_options_create();
	// Unhinted metrics: widths scale with the size, as the face's own advances do.
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
	cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
	pango_cairo_context_set_font_options(context, options);
	cairo_font_options_destroy(options);
	return context;
}

// With `dx`, the advance of a cluster of the pango text: its units' advances summed.
ClusterAdvance AdvanceOf(const PangoText& pt, const int* dx)
{
	if(!dx)
		return nullptr;
	return [&pt, dx](int from, int to) {
		int64 sum = 0;
		for(int u = pt.unitOf[size_t(from)]; u < pt.unitOf[size_t(to)]; u++)
			sum += dx[u];
		return ClampToInt(sum);
	};
}

// The text laid out by pango on one line.
std::vector<GlyphRun> ShapeLine(const WString& text, const Font& font, const int* dx)
{
	PangoText pt(text);
	PangoContext* context = NewContext();
	PangoLayout* layout = pango_layout_new(context);
	PangoFontDescription* d = Description(font);
	pango_layout_set_font_description(layout, d);
	pango_font_description_free(d);
	pango_layout_set_single_paragraph_mode(layout, TRUE);
	pango_layout_set_text(layout, pt.utf8.data(), int(pt.utf8.size()));

	ClusterAdvance advance = AdvanceOf(pt, dx);
	std::vector<GlyphRun> runs;
	PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
	for(GSList* l = line ? line->runs : nullptr; l; l = l->next)
		runs.push_back(GlyphRunOf(static_cast<PangoGlyphItem*>(l->data), pt.utf8, font, advance));
	g_object_unref(layout);
	g_object_unref(context);
	return runs;
}

// The items of pango's analysis of `utf8`, in logical order, each cut where it spans
// one of the bytes `cuts` (rising).
GList* ItemsCutAt(GList* items, const char* utf8, const std::vector<int>& cuts)
{
	GList* pieces = nullptr; // in reverse logical order
	for(GList* l = items; l; l = l->next) {
		PangoItem* item = static_cast<PangoItem*>(l->data);
		auto cut = std::upper_bound(cuts.begin(), cuts.end(), item->offset);
		for(; cut != cuts.end() && *cut < item->offset + item->length; ++cut) {
			int bytes = *cut - item->offset;
			pieces = g_list_prepend(pieces, pango_item_split(item, bytes, int(g_utf8_strlen(utf8 + item->offset, bytes))));
		}
		pieces = g_list_prepend(pieces, item);
	}
	g_list_free(items);
	return g_list_reverse(pieces);
}

// The text cut after every 30 marks of a longer run, each piece shaped alone but with
// the text around it as context (so that a piece starting with a mark is not shown on
// a dotted circle), in the items and order of pango's bidi analysis of the whole text.
std::vector<GlyphRun> ShapeInPieces(const WString& text, const std::vector<int>& points, const Font& font,
                                    const int* dx, const std::vector<size_t>& cuts)
{
	PangoText pt(text);
	std::vector<int> cutBytes; // the byte where each cut's character starts
	for(int b = 0; b < int(pt.utf8.size()) && cutBytes.size() < cuts.size(); b++)
		if(pt.unitOf[size_t(b)] == int(cuts[cutBytes.size()]))
			cutBytes.push_back(b);

	PangoContext* context = NewContext();
	PangoFontDescription* d = Description(font);
	pango_context_set_font_description(context, d);
	pango_font_description_free(d);
	const char* utf8 = pt.utf8.data();
	const int length = int(pt.utf8.size());
	PangoAttrList* attrs = pango_attr_list_new();
	GList* items = pango_itemize_with_base_dir(context, ParagraphDirection(points), utf8, 0, length, attrs, nullptr);
	pango_attr_list_unref(attrs);
	GList* pieces = ItemsCutAt(items, utf8, cutBytes);
	GList* visual = pango_reorder_items(pieces);

	const PangoShapeFlags flags =
		pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
	ClusterAdvance advance = AdvanceOf(pt, dx);
	std::vector<GlyphRun> runs;
	for(GList* l = visual; l; l = l->next) {
		PangoGlyphItem glyphItem{};
		glyphItem.item = static_cast<PangoItem*>(l->data);
		glyphItem.glyphs = pango_glyph_string_new();
		pango_shape_item(glyphItem.item, utf8, length, nullptr, glyphItem.glyphs, flags);
		runs.push_back(GlyphRunOf(&glyphItem, pt.utf8, font, advance));
		pango_glyph_string_free(glyphItem.glyphs);
	}
	g_list_free(visual);
	g_list_free_full(pieces, [](void* item) { pango_item_free(static_cast<PangoItem*>(item)); });
	g_object_unref(context);
	return runs;
}

} // namespace

GlyphRun GlyphRunOf(PangoGlyphItem* item, const String& text, const Font& requested, const ClusterAdvance& advance,
                    int from, int to)
{
	GlyphRun run;
	bool exact = false;
	run.font = FontOfPango(item->item->analysis.font, requested, exact);
	run.rightToLeft = item->item->analysis.level % 2;
	std::vector<Group> groups = GroupsOf(item, run.rightToLeft, from, to);
	std::vector<GroupInk> ink = PlaceGlyphs(run, item->glyphs, groups, exact, text, advance);
	MapClusters(run, groups, ink, text);
	return run;
}

std::vector<GlyphRun> ShapeText(const WString& text, Font font, const int* dx)
{
	FontInfo fi = font.Info();
	if(!fi.IsFound() || font.GetHeight() <= 0 || text.empty())
		return {};
	std::vector<int> points = detail::CodeUnitsAsPoints(text);
	const detail::ResolvedFace& face = *fi.GetFace()->resolved;
	auto shaped = [&](int ch) { return ch >= 32 && (NeedsShaping(ch) || !face.GetGlyph(ch).index); };
	if(int64(font.GetHeight()) * int64(text.size()) > kMaxShapedExtent || std::none_of(points.begin(), points.end(), shaped))
		return NominalRun(points, font, dx);
	std::vector<size_t> cuts = LongMarkRunCuts(points);
	if(!cuts.empty())
		return ShapeInPieces(text, points, font, dx, cuts);
	return ShapeLine(text, font, dx);
}

} // namespace fw
