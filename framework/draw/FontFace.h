#pragma once
// Inside framework/draw: a face as fontconfig resolved it, with its FreeType and
// cairo handles, and the metrics of a font at one height.
#include <framework/draw/Font.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <unordered_map>
#include <vector>

struct _cairo_font_face;

namespace fw::detail {

struct ResolvedFace {
	String family; // what fontconfig chose
	String file;
	String error; // empty when found
	FT_Face ft = nullptr;
	_cairo_font_face* cairo = nullptr;
	// In font units:
	int unitsPerEm = 0;
	int ascent = 0, descent = 0, external = 0;
	int underlinePosition = 0, underlineThickness = 0;
	int strikeoutPosition = 0, strikeoutThickness = 0; // above the baseline

	struct Glyph {
		unsigned index = 0; // 0: the face lacks the character
		int advance = 0;    // font units
	};
	Glyph GetGlyph(int ch) const;
	bool IsFound() const { return error.empty(); }
	// Says once on stderr that text in this face is not drawn.
	void ReportMissing() const;

	ResolvedFace() = default;
	ResolvedFace(const ResolvedFace&) = delete;
	~ResolvedFace();

private:
	mutable std::mutex mutex; // FreeType faces are not thread-safe
	mutable std::unordered_map<int, Glyph> glyphs;
	mutable bool reported = false;
};

// Code points of UTF-16 text, one entry per UTF-16 unit: a surrogate pair gives its
// code point at the first unit and 0 at the second; a lone surrogate gives U+FFFD.
std::vector<int> CodeUnitsAsPoints(const WString& text);

} // namespace fw::detail

namespace fw {

struct FontInfo::Face {
	std::shared_ptr<const detail::ResolvedFace> resolved;
	int height = 0;
	int ascent = 0, descent = 0, external = 0;
	int underlinePosition = 0, underlineThickness = 0;
	int strikeoutPosition = 0, strikeoutThickness = 0;
};

} // namespace fw
