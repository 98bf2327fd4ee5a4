#include <framework/richtext/Print.h>

#include <framework/richtext/RichLayout.h>

#include <deque>

namespace fw {

namespace {

using detail::Slice;

struct Placed {
	const detail::Paint* paint;
	int y;
};

// Lays slices into pages: what does not fit goes to the next page, and a table row
// that no page holds whole is cut into bands, the first under what the page holds
// already, each further one under the table's repeated header.
class Paginator {
public:
	explicit Paginator(int pageHeight) : pageHeight(pageHeight) {}
	std::vector<std::vector<Placed>> Run(const std::vector<Slice>& slices);

private:
	int pageHeight;
	std::vector<std::vector<Placed>> pages{1};
	std::deque<detail::Paint> bands; // the paints of cut rows, at stable addresses
	int y = 0;

	void NewPage()
	{
		pages.emplace_back();
		y = 0;
	}
	void Place(const detail::Paint& paint, int height)
	{
		pages.back().push_back({&paint, y});
		y += height;
	}
	int HeaderHeight(const Slice& s) const;
	// The height that must fit for slice s to start on a page: all of it, or the
	// first band of a row that is cut anyway.
	int Need(const Slice& s) const
	{
		return s.cut && s.height > pageHeight - HeaderHeight(s) ? s.lead : s.height;
	}
	int KeptHeight(const std::vector<Slice>& slices, size_t i) const;
	void RepeatHeader(const Slice& s);
	void Cut(const Slice& s);
};

// The height of a slice's repeated header, when it leaves room for the slice's first lines.
int Paginator::HeaderHeight(const Slice& s) const
{
	if(!s.header)
		return 0;
	int64 h = 0;
	for(const Slice& head : *s.header)
		h += head.height;
	return h + std::min(s.lead, s.height) < pageHeight ? int(h) : 0;
}

// The height of slice i and of the slices kept with it.
int Paginator::KeptHeight(const std::vector<Slice>& slices, size_t i) const
{
	int64 h = 0;
	for(; i < slices.size() && h <= pageHeight; i++) {
		h += Need(slices[i]);
		if(!slices[i].keepNext)
			break;
	}
	return int(std::min<int64>(h, INT_MAX));
}

void Paginator::RepeatHeader(const Slice& s)
{
	if(!pages.back().empty() || !HeaderHeight(s))
		return;
	for(const Slice& head : *s.header)
		Place(head.paint, head.height);
}

void Paginator::Cut(const Slice& s)
{
	int fullRoom = pageHeight - HeaderHeight(s); // the most room a page gives the row
	std::unique_ptr<detail::Cutter> cutter = s.cut();
	while(!cutter->Done()) {
		int room = pageHeight - y;
		bool force = room >= fullRoom;
		std::unique_ptr<detail::Cutter> trial = cutter->Clone();
		detail::Band band = trial->Next(room, force);
		if(!force && (!band.whole || band.height <= 0)) { // the first lines do not fit: a new page
			NewPage();
			RepeatHeader(s);
			continue;
		}
		if(!band.moved)
			break; // nothing can be taken: never the case with force, but never loop
		cutter = std::move(trial);
		bands.push_back(std::move(band.paint));
		Place(bands.back(), band.height);
		if(!cutter->Done()) {
			NewPage();
			RepeatHeader(s);
		}
	}
}

std::vector<std::vector<Placed>> Paginator::Run(const std::vector<Slice>& slices)
{
	for(size_t i = 0; i < slices.size(); i++) {
		const Slice& s = slices[i];
		bool cut = s.cut && s.height > pageHeight - HeaderHeight(s);
		if(y > 0) {
			int kept = KeptHeight(slices, i);
			if(s.pageBefore || (!cut && y + s.height > pageHeight) || (kept <= pageHeight && y + kept > pageHeight))
				NewPage();
		}
		else if(s.pageBefore && !pages.back().empty())
			NewPage();
		RepeatHeader(s);
		if(cut)
			Cut(s);
		else
			Place(s.paint, s.height);
	}
	return std::move(pages);
}

} // namespace

int Print(Draw& w, const RichText& text, const Rect& page)
{
	detail::RichLayout layout;
	int height = std::max(page.Height(), 1);
	std::vector<Slice> slices = layout.Layout(text, std::max(page.Width(), 1), height);
	Paginator paginator(height);
	std::vector<std::vector<Placed>> pages = paginator.Run(slices);
	for(const std::vector<Placed>& content : pages) {
		w.StartPage();
		w.Clip(page);
		for(const Placed& p : content)
			(*p.paint)(w, page.left, page.top + p.y);
		w.End();
		w.EndPage();
	}
	return int(pages.size());
}

} // namespace fw
