#pragma once
// Inside framework/richtext: rich text laid out for printing, as a column of slices
// (the lines of paragraphs, the rows of tables) that a page can hold or push to the
// next page; a table row can also be cut into bands over several pages. Lengths are
// in the target's units (dots when printing).
#include <framework/draw/Draw.h>
#include <framework/richtext/RichText.h>

#include <functional>
#include <memory>
#include <vector>

namespace fw::detail {

// Paints with the top-left corner at (x, y).
using Paint = std::function<void(Draw& w, int x, int y)>;

// A piece of a slice cut to fit the room left on a page.
struct Band {
	int height = 0;
	bool moved = false; // something of it was taken
	bool whole = false; // every column of it moved on (no cell waits for the next band)
	Paint paint;
};

// Cuts a slice into bands, one after another.
class Cutter {
public:
	virtual ~Cutter() = default;
	virtual std::unique_ptr<Cutter> Clone() const = 0;
	virtual bool Done() const = 0;
	// The next band, at most `room` high, cut at a line boundary of each column. With
	// `force` no later band has more room, so a line taller than `room` is clipped
	// rather than left for later.
	virtual Band Next(int room, bool force) = 0;
};

struct Slice {
	int height = 0;
	int lead = 0;            // the least first band when it is cut (its columns' first lines)
	bool pageBefore = false; // starts a new page
	bool keepNext = false;   // a page must not end after it
	// Slices repeated above this one when it begins a page (a table's header rows).
	std::shared_ptr<const std::vector<Slice>> header;
	Paint paint;
	// Makes a cutter for the slice; empty for a slice that moves whole.
	std::function<std::unique_ptr<Cutter>()> cut;
};

class RichLayout {
public:
	RichLayout();
	~RichLayout();
	RichLayout(const RichLayout&) = delete;
	RichLayout& operator=(const RichLayout&) = delete;

	// The slices of `txt` laid out `width` wide, in order, for pages `pageHeight` high
	// (0: no pages); objects are scaled down to fit the page.
	std::vector<Slice> Layout(const RichTxt& txt, int width, int pageHeight = 0);

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

} // namespace fw::detail
