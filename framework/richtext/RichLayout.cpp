#include <framework/richtext/RichLayout.h>

#include <framework/richtext/ParaLines.h>

#include <algorithm>
#include <climits>

namespace fw::detail {

namespace {

constexpr int kMaxHeight = INT_MAX / 4; // of a row: sums of heights stay within an int

struct CellBox {
	std::vector<Slice> content;
	int left = 0, right = 0; // from the row's left
	CellFormat format;
};

struct Row {
	std::vector<CellBox> cells;
	int height = 0;    // laid out whole
	int minHeight = 0; // the tallest minimum height its cells ask for
	int left = 0, right = 0;
	TableFormat format;
	bool first = false, last = false; // of its table
};

// The backgrounds, grid lines and frame of a row, or of a band of it, `height` high.
void PaintRowBox(Draw& w, const Row& row, int x, int y, int height, bool top, bool bottom)
{
	const TableFormat& f = row.format;
	for(const CellBox& box : row.cells) {
		Rect rc(x + box.left, y, x + box.right, y + height);
		if(!box.format.color.IsNull())
			w.DrawRect(rc, box.format.color);
		if(!f.gridColor.IsNull() && f.grid > 0) {
			w.DrawRect(rc.left, rc.top, rc.Width(), f.grid, f.gridColor);
			w.DrawRect(rc.left, rc.bottom - f.grid, rc.Width(), f.grid, f.gridColor);
			w.DrawRect(rc.left, rc.top, f.grid, rc.Height(), f.gridColor);
			w.DrawRect(rc.right - f.grid, rc.top, f.grid, rc.Height(), f.gridColor);
		}
	}
	if(f.frameColor.IsNull() || f.frame <= 0)
		return;
	w.DrawRect(x + row.left, y, f.frame, height, f.frameColor);
	w.DrawRect(x + row.right - f.frame, y, f.frame, height, f.frameColor);
	if(top)
		w.DrawRect(x + row.left, y, row.right - row.left, f.frame, f.frameColor);
	if(bottom)
		w.DrawRect(x + row.left, y + height - f.frame, row.right - row.left, f.frame, f.frameColor);
}

// What one cell shows in one band of its row.
struct CellPiece {
	struct Part {
		Paint paint;
		int y = 0;
		int clip = 0; // above 0: clipped to this height
	};
	int height = 0;
	bool moved = false;
	std::vector<Part> parts;
};

// Takes a cell's content line by line into the bands of its row.
class CellCutter {
public:
	explicit CellCutter(const CellBox* box) : box(box) {}
	CellCutter(const CellCutter& o)
		: box(o.box), next(o.next), started(o.started), done(o.done), partial(o.partial ? o.partial->Clone() : nullptr)
	{
	}
	bool Done() const { return done; }
	CellPiece Next(int room, bool force);

private:
	const CellBox* box;
	size_t next = 0;      // the first content slice not yet taken whole
	bool started = false; // the top margin is placed
	bool done = false;
	std::unique_ptr<Cutter> partial; // cutting content[next]
};

CellPiece CellCutter::Next(int room, bool force)
{
	CellPiece piece;
	if(done) {
		piece.moved = true;
		return piece;
	}
	int used = started ? 0 : std::min(box->format.tm, room);
	bool took = false;
	const std::vector<Slice>& content = box->content;
	while(next < content.size()) {
		const Slice& s = content[next];
		int left = room - used;
		if(!partial && s.height <= left) {
			piece.parts.push_back({s.paint, used});
			used += s.height;
			next++;
			took = true;
			continue;
		}
		if(!partial && s.cut)
			partial = s.cut();
		if(partial) {
			Band b = partial->Next(left, force && !took);
			if(b.moved) {
				piece.parts.push_back({std::move(b.paint), used});
				used += b.height;
				took = true;
			}
			if(!partial->Done())
				break;
			partial.reset();
			next++;
			continue;
		}
		if(force && !took) { // a line taller than any band: as much of it as there is room for
			piece.parts.push_back({s.paint, used, std::max(left, 1)});
			used = room;
			next++;
			took = true;
		}
		break;
	}
	if(!took && next < content.size())
		return {}; // nothing fits: the cell waits for the next band
	started = true;
	if(next == content.size()) {
		used += std::clamp(room - used, 0, box->format.bm);
		done = true;
	}
	piece.height = used;
	piece.moved = true;
	return piece;
}

// Cuts a table row into bands, each cell at its own line boundaries.
class RowCutter : public Cutter {
public:
	explicit RowCutter(std::shared_ptr<const Row> row) : row(std::move(row))
	{
		for(const CellBox& box : this->row->cells)
			cells.emplace_back(&box);
	}
	std::unique_ptr<Cutter> Clone() const override { return std::make_unique<RowCutter>(*this); }
	bool Done() const override
	{
		return std::all_of(cells.begin(), cells.end(), [](const CellCutter& c) { return c.Done(); });
	}
	Band Next(int room, bool force) override;

private:
	std::shared_ptr<const Row> row;
	std::vector<CellCutter> cells;
	int drawn = 0; // the height of the bands before
};

Band RowCutter::Next(int room, bool force)
{
	std::vector<CellPiece> pieces(cells.size());
	Band band;
	band.whole = true;
	for(size_t i = 0; i < cells.size(); i++) {
		if(cells[i].Done())
			continue;
		pieces[i] = cells[i].Next(room, force);
		band.moved = band.moved || pieces[i].moved;
		band.whole = band.whole && pieces[i].moved;
		band.height = std::max(band.height, pieces[i].height);
	}
	bool done = Done();
	if(done && drawn + band.height < row->minHeight)
		band.height = std::min(room, row->minHeight - drawn);
	bool top = drawn == 0 && row->first, bottom = done && row->last;
	band.paint = [row = row, pieces = std::move(pieces), height = band.height, top, bottom](Draw& w, int x, int y) {
		PaintRowBox(w, *row, x, y, height, top, bottom);
		for(size_t i = 0; i < pieces.size(); i++) {
			const CellBox& box = row->cells[i];
			for(const CellPiece::Part& part : pieces[i].parts) {
				if(part.clip > 0)
					w.Clip(Rect(x + box.left, y + part.y, x + box.right, y + part.y + part.clip));
				part.paint(w, x + box.left + box.format.lm, y + part.y);
				if(part.clip > 0)
					w.End();
			}
		}
	};
	drawn += band.height;
	return band;
}

// The least height of a slice's first band.
int Lead(const Slice& s) { return s.cut ? s.lead : s.height; }

// The column edges of a table `width` wide.
std::vector<int> ColumnEdges(const TableFormat& f, int width)
{
	int columns = std::max(int(f.column.size()), 1);
	int inner = std::max(width - f.lm - f.rm, columns);
	int64 total = 0;
	for(int w : f.column)
		total += w;
	std::vector<int> edge(columns + 1);
	int64 sum = 0;
	for(int c = 0; c <= columns; c++) {
		edge[c] = f.lm + int(total > 0 ? sum * inner / total : int64(inner) * c / columns);
		if(c < int(f.column.size()))
			sum += f.column[c];
	}
	edge[columns] = f.lm + inner;
	return edge;
}

// A row laid out as a slice that moves whole or is cut into bands.
Slice RowSlice(std::shared_ptr<const Row> row)
{
	Slice s;
	s.height = row->height;
	for(const CellBox& box : row->cells)
		s.lead = std::max(s.lead, box.format.tm + (box.content.empty() ? box.format.bm : Lead(box.content.front())));
	s.lead = std::min(s.lead, s.height);
	s.paint = [row](Draw& w, int x, int y) { RowCutter(row).Next(row->height, true).paint(w, x, y); };
	s.cut = [row] { return std::make_unique<RowCutter>(row); };
	return s;
}

} // namespace

struct RichLayout::Impl {
	ParaShaper shaper;
	int pageHeight = 0; // 0: no pages

	// Spaces and margins that text asks for are at most a page: no text makes more
	// than a blank page of one of them.
	int MaxGap() const { return pageHeight > 0 ? pageHeight : kMaxHeight; }

	// `room`: the most height that one line of the text can have on a page.
	std::vector<Slice> Txt(const RichTxt& txt, int width, int room);
	std::vector<Slice> Para(const RichPara& para, int width, int room);
	std::vector<Slice> Table(const RichTable& table, int width, int room);
	std::shared_ptr<Row> LayoutRow(const RichTable& table, int r, const std::vector<int>& edge, int room);
};

std::vector<Slice> RichLayout::Impl::Txt(const RichTxt& txt, int width, int room)
{
	std::vector<Slice> out;
	for(int i = 0; i < txt.GetPartCount(); i++) {
		std::vector<Slice> s = txt.IsTable(i) ? Table(txt.GetTable(i), width, room) : Para(txt.GetPara(i), width, room);
		for(Slice& slice : s)
			out.push_back(std::move(slice));
	}
	return out;
}

std::vector<Slice> RichLayout::Impl::Para(const RichPara& para, int width, int room)
{
	const RichPara::Format& f = para.format;
	int before = std::clamp(f.before, 0, MaxGap());
	int after = std::clamp(f.after, 0, MaxGap());
	// An object stands on the baseline: room for the descent of the text beside it.
	int objectRoom = room - before - after - f.GetFont().Height(std::max(f.height, 1)).Info().GetDescent();
	auto lines = std::make_shared<std::vector<Line>>(shaper.Lines(para, width, std::max(objectRoom, room / 2)));

	std::vector<Slice> out;
	for(size_t i = 0; i < lines->size(); i++) {
		bool firstLine = i == 0, lastLine = i + 1 == lines->size();
		int above = firstLine ? before : 0;
		Slice s;
		s.height = above + (*lines)[i].height + (lastLine ? after : 0);
		s.pageBefore = firstLine && f.newPage;
		s.keepNext = (f.keep && !lastLine) || (f.keepNext && lastLine);
		s.paint = [lines, i, above](Draw& w, int x, int y) {
			const Line& line = (*lines)[i];
			int top = y + above;
			for(const Run& r : line.runs)
				DrawRun(w, r, x, top, line.height, top + line.baseline);
		};
		out.push_back(std::move(s));
	}
	return out;
}

std::shared_ptr<Row> RichLayout::Impl::LayoutRow(const RichTable& table, int r, const std::vector<int>& edge, int room)
{
	auto row = std::make_shared<Row>();
	int columns = int(edge.size()) - 1;
	row->format = table.format;
	row->left = edge[0];
	row->right = edge[columns];
	row->first = r == 0;
	row->last = r + 1 == table.GetRows();
	int64 height = 0;
	for(int c = 0; c < int(table.cell[r].size()) && c < columns; c++) {
		const RichCell& cell = table.cell[r][c];
		CellBox& box = row->cells.emplace_back();
		box.format = cell.format;
		box.format.tm = std::clamp(box.format.tm, 0, MaxGap());
		box.format.bm = std::clamp(box.format.bm, 0, MaxGap());
		box.left = edge[c];
		box.right = edge[c + 1];
		int contentWidth = std::max(box.right - box.left - cell.format.lm - cell.format.rm, 1);
		int contentRoom = std::max(room - box.format.tm - box.format.bm, room / 2);
		box.content = Txt(cell.text, contentWidth, contentRoom);
		int64 contentHeight = box.format.tm + box.format.bm;
		for(const Slice& s : box.content)
			contentHeight += s.height;
		row->minHeight = std::max(row->minHeight, std::clamp(cell.format.minHeight, 0, MaxGap()));
		height = std::max(height, contentHeight);
	}
	row->height = int(std::min<int64>(std::max<int64>(height, row->minHeight), kMaxHeight));
	return row;
}

std::vector<Slice> RichLayout::Impl::Table(const RichTable& table, int width, int room)
{
	std::vector<int> edge = ColumnEdges(table.format, width);
	int header = std::clamp(table.format.header, 0, std::max(table.GetRows() - 1, 0));
	std::vector<Slice> rows;
	int headerHeight = 0;
	for(int r = 0; r < table.GetRows(); r++) {
		// Rows under a repeated header have the room the header leaves.
		int rowRoom = headerHeight <= room / 2 ? room - headerHeight : room;
		rows.push_back(RowSlice(LayoutRow(table, r, edge, r < header ? room : rowRoom)));
		if(r < header)
			headerHeight = int(std::min<int64>(int64(headerHeight) + rows.back().height, kMaxHeight));
	}
	if(header > 0) {
		auto head = std::make_shared<std::vector<Slice>>(rows.begin(), rows.begin() + header);
		for(int i = 0; i < header; i++)
			rows[i].keepNext = true; // a header row never ends a page
		for(size_t i = header; i < rows.size(); i++)
			rows[i].header = head;
	}
	return rows;
}

RichLayout::RichLayout() : impl(std::make_unique<Impl>()) {}
RichLayout::~RichLayout() = default;

std::vector<Slice> RichLayout::Layout(const RichTxt& txt, int width, int pageHeight)
{
	impl->pageHeight = std::max(pageHeight, 0);
	return impl->Txt(txt, width, pageHeight > 0 ? pageHeight : kMaxHeight);
}

} // namespace fw::detail
