#pragma once
// Inside framework/richtext: rich text laid out for printing, as a column of slices
// (the lines of paragraphs, the rows of tables) that a page can hold or push to the
// next page. Lengths are in the target's units (dots when printing).
#include <framework/draw/Draw.h>
#include <framework/richtext/RichText.h>

#include <functional>
#include <memory>
#include <vector>

namespace fw::detail {

struct Slice {
	int height = 0;
	bool pageBefore = false; // starts a new page
	bool keepNext = false;   // a page must not end after it
	// Slices repeated above this one when it begins a page (a table's header rows).
	std::shared_ptr<const std::vector<Slice>> header;
	// Paints the slice with its top-left corner at (x, y).
	std::function<void(Draw& w, int x, int y)> paint;
};

class RichLayout {
public:
	RichLayout();
	~RichLayout();
	RichLayout(const RichLayout&) = delete;
	RichLayout& operator=(const RichLayout&) = delete;

	// The slices of `txt` laid out `width` wide, in order; a table row taller than
	// `pageHeight` (when it is above 0) is cut into slices of that height.
	std::vector<Slice> Layout(const RichTxt& txt, int width, int pageHeight = 0);

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

} // namespace fw::detail
