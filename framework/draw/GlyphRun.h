#pragma once
// A run of shaped glyphs in one face: what a text shaper made of a piece of text, with
// the characters each glyph shows, so that a PDF keeps the text readable and searchable.
#include <framework/core/String.h>
#include <framework/draw/Font.h>

#include <vector>

namespace fw {

struct GlyphRun {
	// The glyph numbers belong to the face this font resolves to; its height is the em.
	// Underline and strike-out are not part of a run.
	Font font;

	struct Glyph {
		unsigned index = 0; // 0 is the face's missing-glyph box
		int x = 0, y = 0;   // the glyph's origin from the run's origin on the baseline, y down
	};
	std::vector<Glyph> glyphs; // in drawing order, from the left

	// The characters the glyphs show, in reading order, and how they pair up: cluster by
	// cluster in reading order, so many bytes of `text` with so many glyphs. For
	// right-to-left text the glyphs of the clusters are counted from the last one.
	String text;
	struct Cluster {
		int bytes = 0;
		int glyphs = 0;
	};
	std::vector<Cluster> clusters;
	bool rightToLeft = false;

	int width = 0; // the advance of the whole run

	// Whether the clusters cover `text` and `glyphs` exactly, each with at least one
	// byte and one glyph (a target draws a run that fails this without its text).
	bool HasTextMap() const;
};

} // namespace fw
