/*
 * Builds paragraphs from text runs and objects, stacks paragraphs and tables into a document, and
 * measures and walks it. A position counts each code point of text, one for each object and one
 * for each paragraph end. IterateFrom carries that position by reference into table cells, so
 * paragraphs inside cells share the document's numbering. GetLength and GetPlainText are both
 * iterators run over that walk.
 */
#include <framework/richtext/RichText.h>

namespace fw {

namespace {

int CodePoints(const String& s)
{
	int n = 0;
	// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "caf" followed by C3
	// A9 gives 4.
	for(unsigned char c : s)
		n += (c & 0xC0) != 0x80;
	return n;
}

} // namespace

int RichPara::Part::GetLength() const
{
	return IsObject() ? 1 : CodePoints(text);
}

void RichPara::Cat(const String& text, const CharFormat& f)
{
	if(text.empty())
		return;
	// Only a text run in an equal format takes the new text; an object part never does.
	if(!part.empty() && !part.back().IsObject() && part.back().format == f) {
		part.back().text += text;
		return;
	}
	Part p;
	p.text = text;
	p.format = f;
	part.push_back(std::move(p));
}

void RichPara::Cat(const RichObject& object, const CharFormat& f)
{
	Part p;
	p.format = f;
	p.object = object;
	part.push_back(std::move(p));
}

String RichPara::GetText() const
{
	String s;
	for(const Part& p : part)
		s += p.text;
	return s;
}

int RichPara::GetLength() const
{
	int n = 0;
	for(const Part& p : part)
		n += p.GetLength();
	return n;
}

void RichTxt::Cat(RichPara&& para)
{
	blocks.emplace_back(std::move(para), nullptr);
}

RichPara& RichTxt::AddPara()
{
	return blocks.emplace_back().para;
}

void RichTxt::CatTable(RichTable&& table)
{
	blocks.emplace_back(RichPara(), std::make_shared<const RichTable>(std::move(table)));
}

bool RichTxt::IterateFrom(Iterator& it, int& pos) const
{
	for(size_t i = 0; i < blocks.size(); i++) {
		const Block& b = blocks[i];
		// A table block's own paragraph is never visited, and only the paragraphs of its cells
		// advance pos.
		if(b.table) {
			for(const auto& row : b.table->cell)
				for(const RichCell& c : row)
					if(c.text.IterateFrom(it, pos))
						return true;
			continue;
		}
		if(it(pos, b.para))
			return true;
		// Paragraphs "ab" and "c" get positions 0 and 3.
		pos += b.para.GetLength() + 1;
	}
	return false;
}

bool RichTxt::Iterate(Iterator& it) const
{
	int pos = 0;
	return IterateFrom(it, pos);
}

int RichTxt::GetLength() const
{
	struct Counter : Iterator {
		int end = 0;
		bool operator()(int pos, const RichPara& p) override
		{
			// Each call overwrites end, so the last paragraph decides it; an empty document gives
			// 0.
			end = pos + p.GetLength() + 1;
			return false;
		}
	} counter;
	Iterate(counter);
	return counter.end;
}

String RichTxt::GetPlainText() const
{
	struct Collector : Iterator {
		String text;
		bool operator()(int, const RichPara& p) override
		{
			text += p.GetText();
			text += '\n';
			return false;
		}
	} collector;
	Iterate(collector);
	return collector.text;
}

const RichStyle& RichText::GetStyle(int n) const
{
	int i = styles.Find(n);
	if(i < 0)
		i = styles.Find(0);
	static const RichStyle fallback;
	return i < 0 ? fallback : styles[i];
}

} // namespace fw
