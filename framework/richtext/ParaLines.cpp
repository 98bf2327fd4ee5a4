#include <framework/richtext/ParaLines.h>

#include <framework/core/Text.h>
#include <framework/core/Utf.h>
#include <framework/draw/Font.h>
#include <framework/draw/TextShaping.h>
#include <framework/richtext/PangoHandles.h>

#include <fribidi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace fw::detail {

namespace {

constexpr int kMaxTabStops = 256;

int ToUnits(int64 pango) { return int(std::lround(double(pango) / PANGO_SCALE)); }
int64 ToPango(int units) { return int64(units) * PANGO_SCALE; }

// The direction of the first character with a strong direction (rule P2 of the
// bidirectional algorithm); neutral when no character has one.
PangoDirection BaseDirection(const String& text)
{
	for(size_t i = 0; i < text.size();) {
		const FriBidiCharType type = fribidi_get_bidi_type(DecodeUtf8(text, i));
		if(FRIBIDI_IS_LETTER(type))
			return FRIBIDI_IS_RTL(type) ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
	}
	return PANGO_DIRECTION_NEUTRAL;
}

// A font that the target can draw: a named face that fontconfig cannot find gives
// the standard face instead of text that is not drawn.
Font DrawableFont(const CharFormat& f, int height)
{
	Font font = f.GetFont().Height(std::max(height, 1));
	if(!font.Info().IsFound())
		font.Face(Font::STDFONT);
	return font;
}

int ScriptHeight(const CharFormat& f)
{
	return f.script == CharFormat::NORMALSCRIPT ? f.height : std::max(f.height * 2 / 3, 1);
}

int ScriptRise(const CharFormat& f)
{
	switch(f.script) {
	case CharFormat::SUPERSCRIPT: return f.height / 3;
	case CharFormat::SUBSCRIPT: return -f.height / 5;
	}
	return 0;
}

FontDescriptionPtr Description(const Font& font)
{
	FontDescriptionPtr d(pango_font_description_new());
	FontInfo info = font.Info();
	String family = info.IsFound() ? info.GetFamily() : String("sans-serif");
	pango_font_description_set_family(d.get(), family.c_str());
	pango_font_description_set_weight(d.get(), font.IsBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
	pango_font_description_set_style(d.get(), font.IsItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
	pango_font_description_set_absolute_size(d.get(), double(font.GetHeight()) * PANGO_SCALE);
	return d;
}

// Scaled down, keeping the aspect, to fit `limit`; never scaled up.
Size FitInto(Size sz, Size limit)
{
	if(sz.cx <= limit.cx && sz.cy <= limit.cy)
		return sz;
	double scale = std::min(double(std::max(limit.cx, 1)) / std::max(sz.cx, 1), double(std::max(limit.cy, 1)) / std::max(sz.cy, 1));
	return Size(std::max(int(sz.cx * scale), 1), std::max(int(sz.cy * scale), 1));
}

// Where each part of a paragraph stands in the text shaped.
struct PartSpan {
	int start = 0, end = 0;
	const RichPara::Part* part = nullptr; // null for a bullet
	CharFormat format;
	Font font;
	RichObject object; // an object part at the size it is drawn at
};

struct ParaText {
	String text;
	std::vector<PartSpan> spans;
};

ParaText Gather(const RichPara& para, Size maxObject)
{
	ParaText t;
	auto add = [&](const String& text, const RichPara::Part* part, const CharFormat& format) {
		PartSpan& s = t.spans.emplace_back();
		s.start = int(t.text.size());
		t.text += text;
		s.end = int(t.text.size());
		s.part = part;
		s.format = format;
		s.font = DrawableFont(format, ScriptHeight(format));
	};
	const RichPara::Format& f = para.format;
	if(f.bullet && f.bullet != 9)
		add("\xe2\x80\xa2\t", nullptr, f); // a round bullet, then the text at the hanging indent
	for(const RichPara::Part& part : para.part) {
		if(part.IsObject()) {
			add("\xef\xbf\xbc", &part, part.format);
			t.spans.back().object = part.object;
			t.spans.back().object.SetSize(FitInto(part.object.GetSize(), maxObject));
		}
		else
			add(part.format.capitals ? ToUpper(part.text) : part.text, &part, part.format);
	}
	return t;
}

// A stretch of text that pango itemized and harfbuzz shaped.
struct Shaped {
	ItemPtr item;
	GlyphStringPtr glyphs;
	int64 ascent = 0, descent = 0; // of the item's font, in pango units
};

// One character of the paragraph as the line breaker sees it.
struct Char {
	int offset = 0; // in bytes
	int item = 0;
	int span = 0;
	int64 width = 0; // in pango units
	bool tab = false;
};

struct TabStop {
	int64 pos = 0; // from the paragraph's left margin, in pango units
	int align = fw::TabStop::LEFT;
};

// Tab stops: those set, then every `spacing`.
struct TabStops {
	std::vector<TabStop> stops;
	int64 spacing = 0;

	TabStop After(int64 x) const
	{
		auto it = std::upper_bound(stops.begin(), stops.end(), x, [](int64 v, const TabStop& t) { return v < t.pos; });
		if(it != stops.end())
			return *it;
		if(spacing <= 0)
			return {x, fw::TabStop::LEFT};
		return {(x / spacing + 1) * spacing, fw::TabStop::LEFT};
	}
};

// The drawing order of pieces of a line by their embedding levels (rule L2 of the
// bidirectional algorithm): from the highest level down, reverse each stretch at
// or above it.
template <class T>
void ToVisualOrder(std::vector<T>& pieces, const std::vector<int>& level)
{
	std::vector<size_t> order(pieces.size());
	for(size_t i = 0; i < order.size(); i++)
		order[i] = i;
	int top = 0, lowestOdd = INT_MAX;
	for(int l : level) {
		top = std::max(top, l);
		if(l % 2)
			lowestOdd = std::min(lowestOdd, l);
	}
	for(int l = top; l >= lowestOdd && l > 0; l--)
		for(size_t i = 0; i < order.size();) {
			if(level[order[i]] < l) {
				i++;
				continue;
			}
			size_t j = i;
			while(j < order.size() && level[order[j]] >= l)
				j++;
			std::reverse(order.begin() + i, order.begin() + j);
			i = j;
		}
	std::vector<T> out;
	out.reserve(pieces.size());
	for(size_t i : order)
		out.push_back(std::move(pieces[i]));
	pieces = std::move(out);
}

} // namespace

void DrawRun(Draw& w, const Run& r, int x, int top, int height, int baseline)
{
	if(!r.paper.IsNull())
		w.DrawRect(x + r.x, top, r.width, height, r.paper);
	baseline -= r.rise;
	if(!r.object.IsNull()) {
		Size sz = r.object.GetSize();
		r.object.Paint(w, Rect(x + r.x, baseline - sz.cy, x + r.x + sz.cx, baseline));
		return;
	}
	Color ink = r.ink.IsNull() ? Color(0, 0, 0) : r.ink;
	w.DrawGlyphs(x + r.x, baseline, r.glyphs, ink);
	w.DrawTextLines(x + r.x, baseline, r.width, r.font, ink);
}

struct ParaShaper::Impl {
	ContextPtr context;

	Impl() : context(pango_font_map_create_context(pango_cairo_font_map_get_default()))
	{
		// Unhinted metrics: widths scale with the size, as on a printed page.
		CairoFontOptionsPtr options(cairo_font_options_create());
		cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
		cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
		pango_cairo_context_set_font_options(context.get(), options.get());
	}

	std::vector<Shaped> Shape(const ParaText& t, const Font& base);
};

// The paragraph itemized and shaped, each item once.
std::vector<Shaped> ParaShaper::Impl::Shape(const ParaText& t, const Font& base)
{
	AttrListPtr attrs(pango_attr_list_new());
	for(const PartSpan& s : t.spans) {
		PangoAttribute* a = pango_attr_font_desc_new(Description(s.font).get());
		a->start_index = s.start;
		a->end_index = s.end;
		pango_attr_list_insert(attrs.get(), a);
	}
	pango_context_set_font_description(context.get(), Description(base).get());
	const PangoDirection dir = BaseDirection(t.text);
	GList* list = pango_itemize_with_base_dir(context.get(), dir == PANGO_DIRECTION_RTL ? dir : PANGO_DIRECTION_LTR,
	                                          t.text.data(), 0, int(t.text.size()), attrs.get(), nullptr);
	std::vector<Shaped> items;
	for(GList* l = list; l; l = l->next)
		items.push_back({ItemPtr(static_cast<PangoItem*>(l->data)), GlyphStringPtr(pango_glyph_string_new())});
	g_list_free(list);
	for(Shaped& s : items) {
		PangoItem* item = s.item.get();
		pango_shape_full(t.text.data() + item->offset, item->length, t.text.data(), int(t.text.size()), &item->analysis,
		                 s.glyphs.get());
		if(item->analysis.font) {
			PangoRectangle logical;
			pango_glyph_string_extents(s.glyphs.get(), item->analysis.font, nullptr, &logical);
			s.ascent = -logical.y;
			s.descent = logical.height + logical.y;
		}
	}
	return items;
}

namespace {

// The lines of one paragraph: its characters broken, then set as runs.
class LineSetter {
public:
	LineSetter(const RichPara::Format& f, const ParaText& t, std::vector<Shaped>& items, int width)
		: f(f), t(t), items(items), available(ToPango(std::max(width - f.lm - f.rm, 1)))
	{
		// With a bullet the indent hangs: the bullet at the margin, the text at margin + indent.
		int indent = f.bullet ? -std::abs(f.indent) : f.indent;
		firstX = std::clamp<int64>(ToPango(std::max(indent, 0)), 0, available - PANGO_SCALE);
		otherX = std::clamp<int64>(ToPango(std::max(-indent, 0)), 0, available - PANGO_SCALE);
		Characters();
	}

	void SetTabs(int64 defaultSpacing);
	std::vector<std::pair<int, int>> Break() const;
	Line Set(int from, int to, bool first, bool last, int64 emptyAscent,
	         int64 emptyDescent) const;
	bool HasTab() const { return hasTab; }

private:
	const RichPara::Format& f;
	const ParaText& t;
	std::vector<Shaped>& items;
	int64 available;
	int64 firstX = 0, otherX = 0;
	bool hasTab = false;
	std::vector<Char> chars;
	std::vector<PangoLogAttr> attrs;
	TabStops tabs;

	void Characters();
	int64 Advance(int i, int64 x) const { return chars[i].tab ? tabs.After(x).pos - x : chars[i].width; }
	std::vector<int64> Widths(int from, int to, int64 x) const;
	Run TextRun(int from, int to, const std::vector<int64>& widths, int first) const;
};

void LineSetter::Characters()
{
	int n = int(g_utf8_strlen(t.text.data(), t.text.size()));
	attrs.resize(n + 1);
	pango_get_log_attrs(t.text.data(), int(t.text.size()), -1, pango_language_get_default(), attrs.data(), n + 1);
	chars.reserve(n);
	size_t span = 0;
	std::vector<int> widths;
	for(int k = 0; k < int(items.size()); k++) {
		PangoItem* item = items[k].item.get();
		widths.assign(item->num_chars, 0);
		pango_glyph_string_get_logical_widths(items[k].glyphs.get(), t.text.data() + item->offset, item->length,
		                                      item->analysis.level, widths.data());
		size_t at = item->offset;
		for(int w : widths) {
			Char c;
			c.offset = int(at);
			c.item = k;
			while(span + 1 < t.spans.size() && t.spans[span].end <= c.offset)
				span++;
			c.span = int(span);
			c.tab = t.text[at] == '\t';
			hasTab = hasTab || c.tab;
			const RichObject& object = t.spans[span].object;
			c.width = object.IsNull() ? w : ToPango(object.GetSize().cx);
			DecodeUtf8(t.text, at);
			chars.push_back(c);
		}
	}
	chars.resize(std::min<size_t>(chars.size(), n));
}

void LineSetter::SetTabs(int64 defaultSpacing)
{
	auto add = [&](int align, int pos) {
		if(pos > 0 && int(tabs.stops.size()) < kMaxTabStops)
			tabs.stops.push_back({ToPango(pos), align});
	};
	// Tab stops count from the left edge of the text area, the lines from the margin.
	if(f.bullet)
		add(fw::TabStop::LEFT, std::abs(f.indent));
	for(const fw::TabStop& s : f.tabs)
		add(s.align, s.pos - f.lm);
	std::stable_sort(tabs.stops.begin(), tabs.stops.end(), [](const TabStop& a, const TabStop& b) { return a.pos < b.pos; });
	tabs.spacing = f.tabSize > 0 ? ToPango(f.tabSize) : defaultSpacing;
}

// Where the lines start and end, in characters: each line takes what fits, up to the
// last place where a line may break; a word longer than the line breaks between its
// characters. Each character is measured at most twice, however the text breaks.
std::vector<std::pair<int, int>> LineSetter::Break() const
{
	std::vector<std::pair<int, int>> lines;
	int n = int(chars.size());
	for(int start = 0; start < n || lines.empty();) {
		int64 x0 = lines.empty() ? firstX : otherX, x = x0;
		int lastBreak = -1, end = n;
		for(int i = start; i < n; i++) {
			if(i > start && attrs[i].is_mandatory_break) {
				end = i;
				break;
			}
			if(i > start && attrs[i].is_line_break)
				lastBreak = i;
			int64 w = Advance(i, x);
			if(i > start && !attrs[i].is_white && x + w > available) {
				end = lastBreak > start ? lastBreak : i;
				while(lastBreak <= start && end > start + 1 && !attrs[end].is_char_break)
					end--;
				break;
			}
			x += w;
		}
		lines.emplace_back(start, end);
		if(end <= start)
			break;
		start = end;
	}
	return lines;
}

// The widths of characters [from, to) of a line that starts at `x`, tabs included:
// a right or centred tab ends or centres the text after it at its stop.
std::vector<int64> LineSetter::Widths(int from, int to, int64 x) const
{
	std::vector<int64> w(to - from);
	for(int i = from; i < to; i++) {
		w[i - from] = Advance(i, x);
		TabStop stop = chars[i].tab ? tabs.After(x) : TabStop();
		if(chars[i].tab && stop.align != fw::TabStop::LEFT) {
			int64 after = 0;
			for(int k = i + 1; k < to && !chars[k].tab; k++)
				after += chars[k].width;
			int64 shift = stop.align == fw::TabStop::RIGHT ? after : after / 2;
			w[i - from] = std::max<int64>(stop.pos - x - shift, 0);
		}
		x += w[i - from];
	}
	return w;
}

// One run of characters [from, to) of one item and one part.
Run LineSetter::TextRun(int from, int to, const std::vector<int64>& widths, int first) const
{
	const Shaped& s = items[chars[from].item];
	const PartSpan& span = t.spans[chars[from].span];
	Run run;
	run.ink = span.format.ink;
	run.paper = span.format.paper;
	run.rise = ScriptRise(span.format);
	if(!span.object.IsNull()) {
		run.object = span.object;
		return run;
	}
	run.font = span.font;
	int begin = chars[from].offset;
	int end = to < int(chars.size()) ? chars[to].offset : int(t.text.size());
	PangoGlyphItem glyphItem{};
	glyphItem.item = s.item.get();
	glyphItem.glyphs = s.glyphs.get();
	ClusterAdvance advance;
	std::vector<int64> at; // where each character starts, from the run's start
	if(!(s.item->analysis.level % 2)) {
		// Left to right, each cluster advances by its characters' widths as the line set
		// them (tabs and justification included); right to left keeps pango's advances.
		at.push_back(0);
		for(int i = from; i < to; i++)
			at.push_back(at.back() + widths[i - first]);
		advance = [&](int a, int b) {
			auto index = [&](int offset) {
				auto it = std::lower_bound(chars.begin() + from, chars.begin() + to, offset,
				                           [](const Char& c, int o) { return c.offset < o; });
				return int(it - chars.begin()) - from;
			};
			return ToUnits(at[index(b)]) - ToUnits(at[index(a)]);
		};
	}
	run.glyphs = GlyphRunOf(&glyphItem, t.text, span.font, advance, begin, end);
	return run;
}

Line LineSetter::Set(int from, int to, bool first, bool last, int64 emptyAscent,
                     int64 emptyDescent) const
{
	int64 x0 = first ? firstX : otherX;
	std::vector<int64> widths = Widths(from, to, x0);
	int contentEnd = to;
	while(contentEnd > from && attrs[contentEnd - 1].is_white)
		contentEnd--; // white space at a line's end hangs in the margin, not drawn
	int64 used = 0;
	for(int i = from; i < contentEnd; i++)
		used += widths[i - from];
	int64 spare = std::max<int64>(available - x0 - used, 0);
	bool mandatory = to < int(chars.size()) && attrs[to].is_mandatory_break;
	if(f.align == ParaFormat::JUSTIFY && !last && !mandatory) {
		std::vector<int> spaces;
		for(int i = from; i < contentEnd; i++)
			if(attrs[i].is_white && !chars[i].tab)
				spaces.push_back(i);
		for(size_t k = 0; k < spaces.size(); k++)
			widths[spaces[k] - from] += spare * int64(k + 1) / int64(spaces.size()) - spare * int64(k) / int64(spaces.size());
		if(!spaces.empty())
			spare = 0;
	}
	// The alignment codes name edges of the page, whatever the script, as in HTML.
	const int align = f.align;
	int64 x = x0 + (align == ParaFormat::CENTER ? spare / 2 : align == ParaFormat::RIGHT ? spare
	                                                                                     : 0);

	// Runs in logical order, cut where the item or the part changes.
	std::vector<std::pair<Run, int64>> pieces; // with their widths in pango units
	std::vector<int> levels;
	int64 ascent = 0, descent = 0;
	for(int i = from; i < contentEnd;) {
		int j = i + 1;
		while(j < contentEnd && chars[j].item == chars[i].item && chars[j].span == chars[i].span)
			j++;
		const Shaped& s = items[chars[i].item];
		Run run = TextRun(i, j, widths, from);
		int64 width = 0;
		for(int k = i; k < j; k++)
			width += widths[k - from];
		int64 rise = ToPango(run.rise);
		int64 a = run.object.IsNull() ? s.ascent : ToPango(run.object.GetSize().cy);
		int64 d = run.object.IsNull() ? s.descent : 0;
		ascent = std::max(ascent, a + rise);
		descent = std::max(descent, d - rise);
		pieces.emplace_back(std::move(run), width);
		levels.push_back(s.item->analysis.level);
		i = j;
	}
	if(pieces.empty())
		ascent = emptyAscent, descent = emptyDescent;
	ToVisualOrder(pieces, levels);

	Line line;
	line.baseline = ToUnits(ascent);
	line.height = std::max(ToUnits(ascent + descent), 1);
	for(auto& [run, width] : pieces) {
		run.x = f.lm + ToUnits(x);
		run.width = ToUnits(x + width) - ToUnits(x);
		x += width;
		line.runs.push_back(std::move(run));
	}
	return line;
}

} // namespace

ParaShaper::ParaShaper() : impl(std::make_unique<Impl>()) {}
ParaShaper::~ParaShaper() = default;

std::vector<Line> ParaShaper::Lines(const RichPara& para, int width, int maxObjectHeight)
{
	const RichPara::Format& f = para.format;
	Font base = DrawableFont(f, f.height);
	int lineWidth = std::max(width - f.lm - f.rm - std::abs(f.indent), 1);
	ParaText text = Gather(para, Size(lineWidth, std::max(maxObjectHeight, 1)));
	std::vector<Shaped> items = impl->Shape(text, base);
	LineSetter setter(f, text, items, width);

	FontPtr font(pango_context_load_font(impl->context.get(), Description(base).get()));
	FontMetricsPtr metrics(font ? pango_font_get_metrics(font.get(), nullptr) : nullptr);
	int64 ascent = metrics ? pango_font_metrics_get_ascent(metrics.get()) : 0;
	int64 descent = metrics ? pango_font_metrics_get_descent(metrics.get()) : 0;
	int64 tabSpacing = 0;
	if(setter.HasTab() && !items.empty()) {
		// No tab stops set: every eight spaces, as pango places them.
		PangoAnalysis analysis = items[0].item->analysis;
		GlyphStringPtr space(pango_glyph_string_new());
		pango_shape_full(" ", 1, " ", 1, &analysis, space.get());
		tabSpacing = 8 * int64(pango_glyph_string_get_width(space.get()));
	}
	setter.SetTabs(tabSpacing);

	std::vector<std::pair<int, int>> breaks = setter.Break();
	std::vector<Line> lines;
	lines.reserve(breaks.size());
	for(size_t i = 0; i < breaks.size(); i++)
		lines.push_back(setter.Set(breaks[i].first, breaks[i].second, i == 0, i + 1 == breaks.size(), ascent, descent));
	return lines;
}

} // namespace fw::detail
