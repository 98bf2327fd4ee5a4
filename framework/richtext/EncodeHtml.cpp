/*
 * Converts rich text into HTML body markup plus a shared list of CSS class declarations.
 * EncodeHtml builds one HtmlWriter, whose Txt walks paragraphs and tables in order and recurses
 * into table cells, and everything is appended to the single `out` string. Paragraph styles go
 * into the caller's `css` index and become classes named by their position, which AsCss then turns
 * into rules. Runs carry inline styles holding only the properties that differ from the
 * paragraph's, one A element stays open across runs sharing a link, and painted objects become PNG
 * files, reused when a new picture is similar to an earlier one.
 */
#include <framework/richtext/EncodeHtml.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>
#include <framework/core/Text.h>
#include <framework/draw/Font.h>
#include <framework/draw/Png.h>
#include <framework/html/Html.h>
#include <framework/richtext/ObjectPicture.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace fw {

namespace {

// Objects larger than this on their longer side are painted scaled down; see PictureFile.
constexpr int kMaxPictureSide = 4096;
constexpr size_t kMaxLink = 2048; // bytes; browsers take no longer addresses

String Px(int v)
{
	return std::to_string(v) + "px";
}

// A face as a CSS font-family list. Named faces keep only characters that cannot
// leave a CSS string.
String FontFamily(int face)
{
	switch(face) {
	case Font::ARIAL: return "Arial, 'Liberation Sans', sans-serif";
	case Font::ROMAN: return "'Times New Roman', 'Liberation Serif', serif";
	case Font::COURIER: return "'Courier New', 'Liberation Mono', monospace";
	case Font::STDFONT: return "sans-serif";
	}
	// A face not listed above uses its registered name with everything except letters, digits,
	// blanks, hyphens and underscores dropped, so "Foo's;Bar" becomes 'FooBar'; a name left empty
	// falls back to sans-serif.
	String name;
	for(char c : Font::GetFaceName(face))
		if(IsAlNum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_')
			name += c;
	return name.empty() ? String("sans-serif") : "'" + name + "', sans-serif";
}

const char* VerticalAlign(int script)
{
	switch(script) {
	case CharFormat::SUPERSCRIPT: return "super";
	case CharFormat::SUBSCRIPT: return "sub";
	}
	return "baseline";
}

// The character format as CSS properties, in a fixed order.
std::vector<std::pair<String, String>> CharProperties(const CharFormat& f, Zoom zoom)
{
	int height = zoom * f.height;
	// Super- and subscript text is two thirds as tall: a zoomed height of 20 becomes 13. Below,
	// the size is kept at 1 pixel or more.
	if(f.script != CharFormat::NORMALSCRIPT)
		height = height * 2 / 3;
	String decoration;
	// Underline and dashed underline both give "underline"; text-decoration-style tells them
	// apart.
	if(f.underline || f.dashed)
		decoration += "underline";
	if(f.strikeout)
		decoration += decoration.empty() ? "line-through" : " line-through";
	// Run compares these pairs with the paragraph's by index, so every call must return the same
	// properties in the same order.
	return {
		{"font-family", FontFamily(f.face)},
		{"font-size", Px(std::max(height, 1))},
		{"font-weight", f.bold ? "bold" : "normal"},
		{"font-style", f.italic ? "italic" : "normal"},
		{"text-decoration", decoration.empty() ? String("none") : decoration},
		{"text-decoration-style", f.dashed ? "dashed" : "solid"},
		{"font-variant", f.capitals ? "small-caps" : "normal"},
		{"vertical-align", VerticalAlign(f.script)},
		{"color", f.ink.IsNull() ? String("#000000") : ColorToHtml(f.ink)},
		{"background-color", f.paper.IsNull() ? String("transparent") : ColorToHtml(f.paper)},
	};
}

String Declarations(const std::vector<std::pair<String, String>>& properties)
{
	String out;
	for(const auto& [name, value] : properties)
		out += name + ":" + value + ";";
	return out;
}

// The link as a URI may stand: bytes that a URI cannot hold (controls, blanks, bytes
// of multi-byte characters, "<>\"\\^`{|}[]", a "%" that starts no escape, a second
// "#") percent-encoded; what a URI can hold is left as it is, escapes included.
String UriEscaped(const String& link)
{
	static const char hex[] = "0123456789ABCDEF";
	String out;
	bool fragment = false;
	for(size_t i = 0; i < link.size(); i++) {
		const unsigned char c = link[i];
		bool keep = c > 0x20 && c < 0x7F && !std::strchr("<>\"\\^`{|}[]", c);
		// A "%" is kept only when two hex digits follow it, so "%41" stays as it is while "%zz"
		// becomes "%25zz".
		if(c == '%')
			keep = i + 2 < link.size() && std::isxdigit((unsigned char)link[i + 1]) &&
			       std::isxdigit((unsigned char)link[i + 2]);
		// Only the first "#" starts the fragment; any later one is encoded, so "a#b#c" becomes
		// "a#b%23c".
		if(c == '#') {
			keep = !fragment;
			fragment = true;
		}
		if(keep)
			out += char(c);
		else {
			// Any other byte is written as "%" and two hex digits from its high and low nibble, so
			// a blank becomes %20.
			out += '%';
			out += hex[c >> 4];
			out += hex[c & 15];
		}
	}
	return out;
}

bool IsScriptLink(const String& link)
{
	// The scheme is everything before the first colon, lowercased, with blanks and control bytes
	// dropped, so " Java\tScript:x" counts as javascript; a link with no colon is compared whole.
	String scheme;
	for(char c : link) {
		if(c == ':')
			break;
		if(static_cast<unsigned char>(c) > 32)
			scheme += ToAsciiLower(c);
	}
	return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
}

class HtmlWriter {
public:
	HtmlWriter(Index<String>& css, const VectorMap<String, String>& links, const VectorMap<String, String>& labels,
	           const String& outdir, const String& namebase, Zoom zoom, const VectorMap<String, String>& escape,
	           int tolerance)
		: css(css), links(links), labels(labels), outdir(outdir), zoom(zoom), escape(escape), tolerance(tolerance)
	{
		// Picture files are named after the file title of `namebase`, or "image" when it has none.
		pictureBase = GetFileTitle(namebase);
		if(pictureBase.empty())
			pictureBase = "image";
	}

	void Txt(const RichTxt& txt)
	{
		// Cell calls back into Txt, so nested tables are written recursively into the same `out`.
		for(int i = 0; i < txt.GetPartCount(); i++) {
			if(txt.IsTable(i))
				Table(txt.GetTable(i));
			else
				Para(txt.GetPara(i));
		}
	}

	// The HTML written so far; EncodeHtml moves it out when the walk is done.
	String out;

private:
	struct Picture {
		Image image;
		String file;
	};

	Index<String>& css;
	const VectorMap<String, String>& links;
	const VectorMap<String, String>& labels;
	String outdir;
	Zoom zoom;
	const VectorMap<String, String>& escape;
	int tolerance;
	String pictureBase;
	std::vector<Picture> pictures;
	String openLink; // the href of the open A element, unmapped

	String ParaClass(const RichPara::Format& f)
	{
		// The declaration holds margins (before, right, after, left), indents, alignment, the
		// paragraph's end character format and white-space. Identical declarations map to one
		// `css` entry, so paragraphs with the same style share a class.
		String decl = "margin:" + Px(zoom * f.before) + " " + Px(zoom * f.rm) + " " + Px(zoom * f.after) + " ";
		// A bullet with an indent makes a hanging indent: with lm 200 and indent 100 the left
		// margin is zoom*300 and the first line is pulled back by zoom*100, where the bullet box
		// sits.
		if(f.bullet && f.indent > 0)
			decl += Px(zoom * (f.lm + f.indent)) + ";text-indent:" + Px(-(zoom * f.indent)) + ";";
		else
			decl += Px(zoom * f.lm) + ";text-indent:" + Px(zoom * f.indent) + ";";
		static const char* const align[] = {"left", "center", "right", "justify"};
		// Alignment codes outside 0 to 3 are clamped to the nearest entry of the table.
		decl += String("text-align:") + align[std::clamp(f.align, 0, 3)] + ";";
		decl += Declarations(CharProperties(f, zoom));
		decl += "white-space:pre-wrap;";
		if(f.newPage)
			decl += "page-break-before:always;";
		return "qtf" + std::to_string(css.FindAdd(decl));
	}

	String Link(const String& link) const
	{
		// The whole link is tried as a key first, then the part before the first "#": for
		// "page#top" with "page" mapped to "page.html", the result is "page.html#top".
		int i = links.Find(link);
		if(i >= 0)
			return links[i];
		size_t hash = link.find('#');
		if(hash != String::npos) {
			i = links.Find(link.substr(0, hash));
			if(i >= 0)
				return links[i] + link.substr(hash);
		}
		return link;
	}

	// The run's text with the escape map applied, HTML-escaped (capitals are a CSS
	// font variant).
	String RunText(const String& source) const
	{
		if(escape.IsEmpty())
			return EscapeHtml(source);
		String result;
		size_t i = 0;
		// At each position every key is tried and the longest match wins: with keys "a" and "ab"
		// over "abc", the value of "ab" is written, then "c". A character that no key matches is
		// copied on its own.
		while(i < source.size()) {
			int best = -1;
			size_t bestLen = 0;
			for(int k = 0; k < escape.GetCount(); k++) {
				const String& key = escape.GetKey(k);
				if(key.size() > bestLen && source.compare(i, key.size(), key) == 0) {
					best = k;
					bestLen = key.size();
				}
			}
			if(best >= 0) {
				AppendEscapedHtml(result, escape[best]);
				i += bestLen;
			}
			else {
				AppendEscapedHtml(result, String(1, source[i]));
				i++;
			}
		}
		return result;
	}

	void Run(const RichPara::Part& part, const std::vector<std::pair<String, String>>& base, const String& baseLang)
	{
		const CharFormat& f = part.format;
		std::vector<std::pair<String, String>> own = CharProperties(f, zoom);
		std::vector<std::pair<String, String>> diff;
		// Only properties that differ from the paragraph's end format go into the style; the index
		// comparison depends on CharProperties' fixed order.
		for(size_t i = 0; i < own.size(); i++)
			if(own[i] != base[i])
				diff.push_back(own[i]);
		// The link is settled before the SPAN opens, so an A element always encloses whole SPANs.
		SetLink(f.link);
		String lang = ToAsciiLower(f.language.Get());
		bool span = !diff.empty() || lang != baseLang;
		if(span) {
			out += "<span";
			if(lang != baseLang && !lang.empty())
				out += " lang=\"" + EscapeHtml(lang) + "\"";
			if(!diff.empty())
				out += " style=\"" + EscapeHtml(Declarations(diff)) + "\"";
			out += ">";
		}
		if(part.IsObject())
			Object(part.object);
		else
			out += RunText(part.text);
		if(span)
			out += "</span>";
	}

	// Consecutive runs with one link share one A element. Links that cannot be
	// followed safely, and links too long for a browser to take, are left out.
	void SetLink(const String& link)
	{
		// An empty, over-long or script link counts as no link, which closes any open A.
		bool usable = !link.empty() && link.size() <= kMaxLink && !IsScriptLink(link);
		const String& wanted = usable ? link : String();
		// Runs with the same usable link keep the current A element open.
		if(wanted == openLink)
			return;
		CloseLink();
		if(!wanted.empty())
			out += "<a href=\"" + EscapeHtml(UriEscaped(Link(wanted))) + "\">";
		// The unmapped link is kept, so the next run is compared against its own source text.
		openLink = wanted;
	}
	void CloseLink()
	{
		// Callers close the link before any closing tag the A element would otherwise straddle,
		// such as the bullet box or the P.
		if(!openLink.empty())
			out += "</a>";
		openLink.clear();
	}

	void Para(const RichPara& para)
	{
		const RichPara::Format& f = para.format;
		out += "<p class=\"" + ParaClass(f) + "\"";
		String lang = ToAsciiLower(f.language.Get());
		if(!lang.empty())
			out += " lang=\"" + EscapeHtml(lang) + "\"";
		out += ">";
		if(!f.label.empty()) {
			int i = labels.Find(f.label);
			// The anchor is named by the label's value in `labels` when the label is a key there.
			out += "<a name=\"" + EscapeHtml(i >= 0 ? labels[i] : f.label.Get()) + "\"></a>";
		}
		// The paragraph's end format is the baseline that each run's properties are compared
		// against.
		std::vector<std::pair<String, String>> base = CharProperties(f, zoom);
		size_t first = 0;
		if(f.bullet) {
			String box = "<span>";
			// The bullet box is at least as wide as the indent, so the text after it lines up with
			// the hanging indent set in ParaClass.
			if(f.indent > 0)
				box = "<span style=\"display:inline-block;min-width:" + Px(zoom * f.indent) + ";text-indent:0\">";
			out += box;
			// Bullet code 9 takes its bullet from the text: runs up to the first tab go into the
			// box, the run holding the tab is split, and the rest of the paragraph follows the
			// box.
			if(f.bullet == 9) {
				// A text bullet: what stands before the first tab.
				for(; first < para.part.size(); first++) {
					const RichPara::Part& p = para.part[first];
					size_t tab = p.IsObject() ? String::npos : p.text.find('\t');
					if(tab == String::npos) {
						Run(p, base, lang);
						continue;
					}
					RichPara::Part head = p;
					head.text = p.text.substr(0, tab);
					Run(head, base, lang);
					// The link is closed so the A element does not cross the box's closing tag.
					CloseLink();
					out += "</span>";
					RichPara::Part rest = p;
					rest.text = p.text.substr(tab + 1);
					Run(rest, base, lang);
					// The split run is done, so the main loop starts after it.
					first++;
					box.clear();
					break;
				}
				// No tab was found: the whole paragraph went into the box, which is closed here,
				// and the main loop has nothing left to write.
				if(!box.empty()) {
					CloseLink();
					out += "</span>";
				}
			}
			else
				out += "&bull; </span>";
		}
		for(size_t i = first; i < para.part.size(); i++)
			Run(para.part[i], base, lang);
		// A link left open by the last run is closed so that the A element ends inside the P.
		CloseLink();
		if(para.part.empty())
			out += "&nbsp;"; // an empty paragraph keeps the height of a line
		out += "</p>\n";
	}

	void Table(const RichTable& table)
	{
		const TableFormat& f = table.format;
		// A table with no columns is still written with one column.
		int columns = std::max(table.GetColumns(), 1);
		out += "<div style=\"margin:0 " + Px(zoom * f.rm) + " 0 " + Px(zoom * f.lm) + "\">";
		out += "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" style=\"border-collapse:collapse;";
		if(!f.frameColor.IsNull() && f.frame > 0)
			out += "border:" + Px(std::max(zoom * f.frame, 1)) + " solid " + ColorToHtml(f.frameColor) + ";";
		out += "\">\n";
		// Column widths are shares of the total: widths {1, 3} give 25.00% and 75.00%. Without
		// widths every column gets an equal share, and columns past the width list get 0%.
		int64 total = 0;
		for(int w : f.column)
			total += w;
		for(int c = 0; c < columns; c++) {
			double share = total > 0 ? 100.0 * (c < int(f.column.size()) ? f.column[c] : 0) / total : 100.0 / columns;
			char buf[32];
			std::snprintf(buf, sizeof(buf), "%.2f%%", share);
			out += String("<col style=\"width:") + buf + "\">\n";
		}
		// The header count is clamped so at least one row is a body row: with 3 rows and header 5,
		// rows 0 and 1 form the THEAD and the TBODY opens at row 2; with header 0 the TBODY opens
		// at row 0.
		int header = std::clamp(f.header, 0, std::max(table.GetRows() - 1, 0));
		for(int r = 0; r < table.GetRows(); r++) {
			if(r == 0 && header > 0)
				out += "<thead>\n";
			if(r == header)
				out += "<tbody>\n";
			out += "<tr>";
			const auto& row = table.cell[r];
			for(int c = 0; c < columns; c++) {
				// Rows with fewer cells than the table has columns are padded with empty TD
				// elements.
				if(c < int(row.size()))
					Cell(row[c], f);
				else
					out += "<td></td>";
			}
			out += "</tr>\n";
			if(r == header - 1)
				out += "</thead>\n";
		}
		// The TBODY opens only when there are rows, so it is closed under the same condition.
		if(table.GetRows() > 0)
			out += "</tbody>\n";
		out += "</table></div>\n";
	}

	void Cell(const RichCell& cell, const TableFormat& table)
	{
		const CellFormat& f = cell.format;
		String style = "padding:" + Px(zoom * f.tm) + " " + Px(zoom * f.rm) + " " + Px(zoom * f.bm) + " " +
		               Px(zoom * f.lm) + ";";
		if(!f.color.IsNull())
			style += "background-color:" + ColorToHtml(f.color) + ";";
		// The table's grid colour and width give each cell's border; a zoomed width below 1 stays
		// at 1 pixel.
		if(!table.gridColor.IsNull() && table.grid > 0)
			style += "border:" + Px(std::max(zoom * table.grid, 1)) + " solid " + ColorToHtml(table.gridColor) + ";";
		if(f.minHeight > 0)
			style += "height:" + Px(zoom * f.minHeight) + ";";
		out += "<td valign=\"top\" style=\"" + EscapeHtml(style) + "\">";
		Txt(cell.text);
		out += "</td>";
	}

	static bool Similar(const Image& a, const Image& b, int tolerance)
	{
		// Pictures of different sizes never match; otherwise each of every pixel's four channels
		// must differ by at most `tolerance`, so 0 demands identical pixels.
		if(a.GetSize() != b.GetSize())
			return false;
		for(int y = 0; y < a.GetHeight(); y++) {
			const RGBA* p = a[y];
			const RGBA* q = b[y];
			for(int x = 0; x < a.GetWidth(); x++)
				if(std::abs(p[x].r - q[x].r) > tolerance || std::abs(p[x].g - q[x].g) > tolerance ||
				   std::abs(p[x].b - q[x].b) > tolerance || std::abs(p[x].a - q[x].a) > tolerance)
					return false;
		}
		return true;
	}

	String PictureFile(const RichObject& object, Size shown)
	{
		Size px = shown;
		int side = std::max(px.cx, px.cy);
		// The longer side is shrunk to kMaxPictureSide, keeping proportions: 8000 by 2000 becomes
		// 4096 by 1024, and no side drops below 1 pixel. The IMG still shows the picture at the
		// full size.
		if(side > kMaxPictureSide) {
			px.cx = std::max(int(int64(px.cx) * kMaxPictureSide / side), 1);
			px.cy = std::max(int(int64(px.cy) * kMaxPictureSide / side), 1);
		}
		Image image = PaintObjectPicture(object, px);
		// A negative tolerance skips the search, so every object gets its own file.
		if(tolerance >= 0)
			for(const Picture& p : pictures)
				if(Similar(p.image, image, tolerance))
					return p.file;
		// Files are numbered from 1 in the order they are first written, as "image_1.png",
		// "image_2.png".
		String file = pictureBase + "_" + std::to_string(pictures.size() + 1) + ".png";
		pictures.push_back({image, file});
		// The file is saved into outdir, while the HTML refers to it by its bare name.
		SaveFile(AppendFileName(outdir, file), EncodePng(image));
		return file;
	}

	void Object(const RichObject& object)
	{
		// The zoomed size is at least 1 pixel each way.
		Size shown(std::max(zoom * object.GetSize().cx, 1), std::max(zoom * object.GetSize().cy, 1));
		// Without an output directory no picture can be saved, so even a paintable object becomes
		// an empty box of its size.
		if(object.CanPaint() && !outdir.empty()) {
			out += "<img src=\"" + EscapeHtml(UriEscaped(PictureFile(object, shown))) + "\" width=\"" + std::to_string(shown.cx) +
			       "\" height=\"" + std::to_string(shown.cy) + "\" alt=\"\">";
			return;
		}
		out += "<span style=\"display:inline-block;width:" + Px(shown.cx) + ";height:" + Px(shown.cy) + "\"></span>";
	}
};

} // namespace

String EncodeHtml(const RichText& text, Index<String>& css, const VectorMap<String, String>& links,
                  const VectorMap<String, String>& labels, const String& outdir, const String& namebase,
                  Zoom zoom, const VectorMap<String, String>& escape, int imtolerance)
{
	HtmlWriter writer(css, links, labels, outdir, namebase, zoom, escape, imtolerance);
	writer.Txt(text);
	return std::move(writer.out);
}

String AsCss(const Index<String>& css)
{
	String out;
	for(int i = 0; i < css.GetCount(); i++)
		out += ".qtf" + std::to_string(i) + " { " + css[i] + " }\n";
	return out;
}

} // namespace fw
