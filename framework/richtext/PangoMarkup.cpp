/*
 * A document is written out in one recursive walk. Txt joins the parts of a text, a table goes
 * back into Txt for each cell, and a paragraph writes each text part as one escaped span whose
 * attributes come from its character format. FirstParagraphAlign reads paragraph formats only.
 */
#include <framework/richtext/PangoMarkup.h>

#include <framework/draw/Font.h>
#include <framework/html/Html.h>

#include <cstdio>

namespace fw {

namespace {

class MarkupWriter {
public:
	explicit MarkupWriter(double basePoints) : basePoints(basePoints) {}

	String Txt(const RichTxt& txt, const char* separator)
	{
		String out;
		for(int i = 0; i < txt.GetPartCount(); i++) {
			if(i)
				out += separator;
			out += txt.IsTable(i) ? Table(txt.GetTable(i)) : Para(txt.GetPara(i));
		}
		return out;
	}

private:
	double basePoints;

	String Table(const RichTable& table)
	{
		String out;
		for(size_t r = 0; r < table.cell.size(); r++) {
			if(r)
				out += '\n';
			for(size_t c = 0; c < table.cell[r].size(); c++) {
				if(c)
					out += '\t';
				// A cell's own parts are joined with spaces, not line feeds, so that each table
				// row stays on one line.
				out += Txt(table.cell[r][c].text, " ");
			}
		}
		return out;
	}

	String Para(const RichPara& para)
	{
		String out;
		for(const RichPara::Part& part : para.part)
			if(!part.IsObject())
				out += Span(part.text, part.format);
		return out;
	}

	String Span(const String& text, const CharFormat& f)
	{
		String attrs;
		if(f.face != Font::ARIAL && f.face != Font::STDFONT)
			attrs += " font_family=\"" + EscapeHtml(Font::GetFaceName(f.face)) + "\"";
		if(f.height != 100 && f.height > 0)
			attrs += " size=\"" + std::to_string(int(basePoints * f.height / 100 * 1024 + 0.5)) + "\"";
		if(f.bold)
			attrs += " weight=\"bold\"";
		if(f.italic)
			attrs += " style=\"italic\"";
		if(f.underline || f.dashed || !f.link.empty())
			attrs += " underline=\"single\"";
		if(f.strikeout)
			attrs += " strikethrough=\"true\"";
		if(f.capitals)
			attrs += " variant=\"smallcaps\"";
		// Black ink is left to the widget, and a link that keeps it is painted blue instead.
		Color ink = !f.link.empty() && f.ink == Color(0, 0, 0) ? Color(0, 0, 255) : f.ink;
		if(!ink.IsNull() && ink != Color(0, 0, 0))
			attrs += " foreground=\"" + ColorToHtml(ink) + "\"";
		if(!f.paper.IsNull())
			attrs += " background=\"" + ColorToHtml(f.paper) + "\"";
		// The text is escaped before the sup or sub tags are added, so only those tags remain
		// markup.
		String body = EscapeHtml(text);
		if(f.script == CharFormat::SUPERSCRIPT)
			body = "<sup>" + body + "</sup>";
		else if(f.script == CharFormat::SUBSCRIPT)
			body = "<sub>" + body + "</sub>";
		return attrs.empty() ? body : "<span" + attrs + ">" + body + "</span>";
	}
};

} // namespace

String AsPangoMarkup(const RichText& text, double basePoints)
{
	return MarkupWriter(basePoints).Txt(text, "\n");
}

int FirstParagraphAlign(const RichText& text)
{
	struct First : RichTxt::Iterator {
		int align = ParaFormat::LEFT;
		bool operator()(int, const RichPara& p) override
		{
			align = p.format.align;
			return true;
		}
	} first;
	text.Iterate(first);
	return first.align;
}

} // namespace fw
