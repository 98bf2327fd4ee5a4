#pragma once
// Character and paragraph formats of rich text. Every length is in dots (1/600 inch).
#include <framework/core/Color.h>
#include <framework/draw/Font.h>
#include <framework/richtext/SharedText.h>

#include <vector>

namespace fw {

// The format of a run of text.
struct CharFormat {
	enum Script {
		NORMALSCRIPT,
		SUPERSCRIPT,
		SUBSCRIPT
	};

	int face = Font::ARIAL; // a Font face number; named faces are added to Font's list
	int height = 100;       // em size in dots (12 pt)
	bool bold = false;
	bool italic = false;
	bool underline = false;
	bool strikeout = false;
	bool dashed = false;   // dashed underline
	bool capitals = false; // small capitals
	int script = NORMALSCRIPT;
	Color ink = Color(0, 0, 0);
	Color paper;         // Null: no background
	SharedText link;     // hyperlink target, unescaped
	SharedText language; // "EN-US"; "" when none is set
	SharedText indexEntry;

	// The face, height and style as a Font (height in dots).
	Font GetFont() const;

	friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct TabStop {
	enum Align {
		LEFT,
		CENTER,
		RIGHT
	};
	int pos = 0; // from the left edge of the text area
	int align = LEFT;
	char fill = 0; // 0, '.', '-' or '_' as written
	friend bool operator==(const TabStop&, const TabStop&) = default;
};

// The format of a paragraph.
struct ParaFormat {
	enum Align {
		LEFT,
		CENTER,
		RIGHT,
		JUSTIFY
	};

	int align = LEFT;
	int lm = 0;            // left margin
	int rm = 0;            // right margin
	int indent = 0;        // first-line indent; with a bullet, the hanging indent
	int before = 0;        // space before
	int after = 0;         // space after
	int bullet = 0;        // 0: none, else the bullet code as written (O9 gives 9)
	bool newPage = false;  // starts a new page
	bool keep = false;     // keep the paragraph's lines together
	bool keepNext = false; // keep with the next paragraph
	int tabSize = 0;       // default tab spacing; 0: the printer's own
	std::vector<TabStop> tabs;
	int style = 0;    // the style number that the paragraph applied (s<n>)
	SharedText label; // ":label:", the paragraph's link anchor
	String flags;     // one-letter codes of unknown meaning as written (p, h), kept for writers
	int ruler = 0;    // H<n>: kept as written; its meaning is unknown

	friend bool operator==(const ParaFormat&, const ParaFormat&) = default;
};

// A paragraph's whole format: its paragraph codes and the character format of its
// end (which gives an empty paragraph its height and a bullet its font).
struct RichParaFormat : ParaFormat, CharFormat {
	friend bool operator==(const RichParaFormat&, const RichParaFormat&) = default;
};

} // namespace fw
