#pragma once
// The rich-text document: paragraphs of text runs and objects, tables whose cells hold
// paragraphs and nested tables, and the style table. Lengths are in dots.
#include <framework/core/VectorMap.h>
#include <framework/richtext/ChunkedVector.h>
#include <framework/richtext/Format.h>
#include <framework/richtext/RichObject.h>

#include <memory>
#include <vector>

namespace fw {

class RichPara {
public:
	using CharFormat = fw::CharFormat;
	using Format = RichParaFormat;

	// A run of text in one character format, or one object (then `text` is empty).
	struct Part {
		String text; // UTF-8
		CharFormat format;
		RichObject object;
		bool IsObject() const { return !object.IsNull(); }
		// Characters the part counts for in positions: code points, or 1 for an object.
		int GetLength() const;
	};

	Format format;
	std::vector<Part> part;

	void Cat(const String& text, const CharFormat& f); // merges with an equal last run
	void Cat(const RichObject& object, const CharFormat& f);
	// The text of all runs (objects contribute nothing).
	String GetText() const;
	int GetLength() const;
	bool IsEmpty() const { return part.empty(); }
};

struct CellFormat {
	Color color;                            // background; Null: none
	int minHeight = 0;                      // H<n>
	int lm = 25, rm = 25, tm = 15, bm = 15; // margins inside the cell (l/ r/ t/ b/)
	friend bool operator==(const CellFormat&, const CellFormat&) = default;
};

struct TableFormat {
	std::vector<int> column;           // relative widths, as written
	int lm = 0, rm = 0;                // space left and right of the table
	int header = 0;                    // header rows (h<n>)
	Color frameColor = Color(0, 0, 0); // F<colour>: the outer border; Null: none
	Color gridColor = Color(0, 0, 0);  // G<colour>: the lines between cells; Null: none
	int frame = 4, grid = 4;           // line widths
	friend bool operator==(const TableFormat&, const TableFormat&) = default;
};

class RichTxt;
struct RichCell;

class RichTable {
public:
	TableFormat format;
	std::vector<std::vector<RichCell>> cell; // rows of cells; the last row may be short

	int GetColumns() const { return int(format.column.size()); }
	int GetRows() const { return int(cell.size()); }
};

// A sequence of blocks, each a paragraph or a table.
class RichTxt {
public:
	// Called once per paragraph, in document order, those inside table cells included;
	// `pos` is the paragraph's position in characters from the start of the document
	// (every paragraph end counts one). Answering true stops the walk.
	struct Iterator {
		virtual bool operator()(int pos, const RichPara& para) = 0;
		virtual ~Iterator() = default;
	};

	int GetPartCount() const { return int(blocks.size()); }
	bool IsPara(int i) const { return !blocks[i].table; }
	bool IsTable(int i) const { return blocks[i].table != nullptr; }
	const RichPara& GetPara(int i) const { return blocks[i].para; }
	const RichTable& GetTable(int i) const { return *blocks[i].table; }
	bool IsEmpty() const { return blocks.empty(); }

	void Cat(RichPara&& para);
	// Appends an empty paragraph and gives it to be filled in place.
	RichPara& AddPara();
	void Cat(const RichPara& para) { Cat(RichPara(para)); }
	void CatTable(RichTable&& table);

	// Visits every paragraph; true when an iterator call stopped the walk.
	bool Iterate(Iterator& it) const;
	// Characters counted for positions (paragraph ends included).
	int GetLength() const;
	// The text of every paragraph, each followed by a line feed.
	String GetPlainText() const;

protected:
	bool IterateFrom(Iterator& it, int& pos) const;

private:
	struct Block {
		RichPara para;
		std::shared_ptr<const RichTable> table; // set for a table block
	};
	ChunkedVector<Block> blocks;
};

struct RichCell {
	CellFormat format;
	RichTxt text;
};

struct RichStyle {
	RichParaFormat format;
	String name;
	String uuid; // 32 hexadecimal digits, as written
	int next = 0;
};

class RichText : public RichTxt {
public:
	// Styles by their number in this document (s<n>).
	VectorMap<int, RichStyle> styles;
	// The character set declared by "{...}" in a code list; "_" is UTF-8.
	String charset;

	// The style of number `n`, else style 0, else a default one.
	const RichStyle& GetStyle(int n) const;
};

} // namespace fw
