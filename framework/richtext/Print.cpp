#include <framework/richtext/Print.h>

#include <framework/richtext/RichLayout.h>

namespace fw {

namespace {

struct Placed {
	const detail::Slice* slice;
	int y;
};

// The height of slice i and of the slices kept with it.
int KeptHeight(const std::vector<detail::Slice>& slices, size_t i, int limit)
{
	int h = 0;
	for(; i < slices.size() && h <= limit; i++) {
		h += slices[i].height;
		if(!slices[i].keepNext)
			break;
	}
	return h;
}

std::vector<std::vector<Placed>> Paginate(const std::vector<detail::Slice>& slices, int pageHeight)
{
	std::vector<std::vector<Placed>> pages(1);
	int y = 0;
	auto newPage = [&] {
		pages.emplace_back();
		y = 0;
	};
	for(size_t i = 0; i < slices.size(); i++) {
		const detail::Slice& s = slices[i];
		if(y > 0) {
			int kept = KeptHeight(slices, i, pageHeight);
			if(s.pageBefore || y + s.height > pageHeight || (kept <= pageHeight && y + kept > pageHeight))
				newPage();
		}
		else if(s.pageBefore && !pages.back().empty())
			newPage();
		if(s.header && pages.back().empty()) {
			// A table continued on this page: its header rows again, when they leave room.
			int h = 0;
			for(const detail::Slice& head : *s.header)
				h += head.height;
			if(h + s.height <= pageHeight)
				for(const detail::Slice& head : *s.header) {
					pages.back().push_back({&head, y});
					y += head.height;
				}
		}
		pages.back().push_back({&s, y});
		y += s.height;
	}
	return pages;
}

} // namespace

int Print(Draw& w, const RichText& text, const Rect& page)
{
	detail::RichLayout layout;
	int height = std::max(page.Height(), 1);
	std::vector<detail::Slice> slices = layout.Layout(text, std::max(page.Width(), 1), height);
	std::vector<std::vector<Placed>> pages = Paginate(slices, height);
	for(const std::vector<Placed>& content : pages) {
		w.StartPage();
		w.Clip(page);
		for(const Placed& p : content)
			p.slice->paint(w, page.left, page.top + p.y);
		w.End();
		w.EndPage();
	}
	return int(pages.size());
}

} // namespace fw
