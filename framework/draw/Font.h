#pragma once
// Fonts: a face by number, an em height in pixels (or dots, on a dots target) and a
// style. Faces are resolved through fontconfig; the standard faces resolve to the
// metric-compatible Liberation faces, so widths agree with the Windows faces' widths.
#include <framework/core/Geometry.h>
#include <framework/core/String.h>

#include <memory>

namespace fw {

class FontInfo;

class Font {
public:
	// The face numbers. The three named faces are the ones QTF selects with its face
	// codes R, A and C; STDFONT is the standard GUI face (QTF's G).
	enum {
		STDFONT = 0,   // "sans-serif": the desktop's standard face
		SERIF = 1,     // "Times New Roman" (QTF R)
		SANSSERIF = 2, // "Arial" (QTF A)
		MONOSPACE = 3, // "Courier New" (QTF C)
		ROMAN = SERIF,
		ARIAL = SANSSERIF,
		COURIER = MONOSPACE,
	};

	Font() = default; // STDFONT, height 0 (which measures and draws nothing)
	Font(int face, int height) : face(face), height(height) {}

	Font& Face(int n)
	{
		face = n;
		return *this;
	}
	// The em size: pixels on a pixel target, dots on a dots target.
	Font& Height(int h)
	{
		height = h;
		return *this;
	}
	Font& Bold(bool b = true)
	{
		bold = b;
		return *this;
	}
	Font& Italic(bool b = true)
	{
		italic = b;
		return *this;
	}
	Font& Underline(bool b = true)
	{
		underline = b;
		return *this;
	}
	Font& Strikeout(bool b = true)
	{
		strikeout = b;
		return *this;
	}

	int GetFace() const { return face; }
	int GetHeight() const { return height; }
	bool IsBold() const { return bold; }
	bool IsItalic() const { return italic; }
	bool IsUnderline() const { return underline; }
	bool IsStrikeout() const { return strikeout; }
	String GetFaceName() const { return GetFaceName(face); }

	// The metrics of this font (cached; cheap to call again).
	FontInfo Info() const;

	// The face list: the standard faces above, then faces added by name.
	static int GetFaceCount();
	// "" for a number that names no face.
	static String GetFaceName(int face);
	// The number of the face with this name (QTF's !name!), compared without regard
	// to case; a new name is added to the list.
	static int FindFaceNameIndex(const String& name);

	friend bool operator==(const Font&, const Font&) = default;

private:
	int face = STDFONT;
	int height = 0;
	bool bold = false;
	bool italic = false;
	bool underline = false;
	bool strikeout = false;
};

// Metrics of a font at its height: integers, one glyph at a time (no kerning and no
// shaping), as a Windows program sees them through GDI. Text that needs shaping or
// other faces is measured by ShapeText (TextShaping.h). Metrics and sums that would
// pass int's range (fonts near INT_MAX high, very long texts) saturate at its bounds.
class FontInfo {
public:
	// False when fontconfig found no acceptable face for the font's face name: then
	// every metric is 0, GetError() says what is missing, and text in this font is
	// not drawn (the layer never measures with a stand-in face).
	bool IsFound() const;
	const String& GetError() const;
	// The family and file fontconfig chose, e.g. "Liberation Serif".
	const String& GetFamily() const;
	const String& GetFileName() const;

	int GetAscent() const;   // baseline to the top of the cell
	int GetDescent() const;  // baseline to the bottom of the cell
	int GetHeight() const;   // the cell height: ascent plus descent
	int GetExternal() const; // the face's recommended gap between lines
	int GetLineHeight() const;
	int GetUnderlinePosition() const;  // below the baseline
	int GetUnderlineThickness() const; // at least 1 when found

	// The advance width of one character (a UTF-16 unit or a code point), rounded to
	// an integer; characters the face lacks advance 0.
	int GetWidth(int ch) const;
	int operator[](int ch) const { return GetWidth(ch); }
	// Whether the face has a glyph for the character.
	bool HasChar(int ch) const;
	// The sum of the characters' advances.
	int GetTextWidth(const WString& text) const;

	// The resolved face, for drawing targets.
	struct Face;
	const Face* GetFace() const { return face.get(); }

private:
	std::shared_ptr<const Face> face;
	friend class Font;
};

// The width of the text's characters and the font's cell height.
Size GetTextSize(const WString& text, Font font);
Size GetTextSize(const String& text, Font font); // UTF-8

} // namespace fw
