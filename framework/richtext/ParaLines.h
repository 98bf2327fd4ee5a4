#pragma once
// Inside framework/richtext: a paragraph shaped once with pango and harfbuzz and
// broken into lines on the shaped runs. Lengths are in the target's units.
#include <framework/draw/Draw.h>
#include <framework/draw/GlyphRun.h>
#include <framework/richtext/RichText.h>

#include <memory>
#include <vector>

namespace fw::detail {

// One piece of a line as the target draws it.
struct Run {
	int x = 0; // from the left edge of the paragraph's box
	int width = 0;
	GlyphRun glyphs;
	Font font; // the part's: its underline and strike-out
	Color ink;
	Color paper;
	int rise = 0;
	RichObject object; // set for an object, at the size it is drawn at
};

struct Line {
	int height = 0;
	int baseline = 0; // from the line's top
	std::vector<Run> runs;
};

// Draws one run with its baseline at `baseline`, `x` being the paragraph box's left.
void DrawRun(Draw& w, const Run& r, int x, int top, int height, int baseline);

class ParaShaper {
public:
	ParaShaper();
	~ParaShaper();
	ParaShaper(const ParaShaper&) = delete;
	ParaShaper& operator=(const ParaShaper&) = delete;

	// The lines of `para` in a box `width` wide (its margins inside). An object wider
	// than its line or taller than `maxObjectHeight` is scaled down to fit, keeping
	// its aspect.
	std::vector<Line> Lines(const RichPara& para, int width, int maxObjectHeight);

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

} // namespace fw::detail
