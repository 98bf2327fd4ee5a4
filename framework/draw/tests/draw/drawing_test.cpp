// Recorded drawings: what they hold, and replay at their size and scaled per axis.
#include <framework/draw/Drawing.h>
#include <framework/draw/ImageDraw.h>

#include "draw_fixture.h"

using namespace fw;
using namespace fw::draw_testing;

namespace {

Image Solid(int cx, int cy, RGBA c)
{
	ImageBuffer b(cx, cy);
	b.Fill(c);
	return Image(std::move(b));
}

} // namespace

TEST(Drawing, HoldsEachOperationWithItsRectangleInOrder)
{
	Image img = Solid(30, 12, Rgb(1, 2, 3));
	DrawingDraw inner(10, 4, true);
	inner.DrawImage(0, 0, 10, 4, img);
	Drawing part = inner;

	DrawingDraw dd(40, 20, true);
	dd.DrawRect(1, 2, 3, 4, White());
	dd.DrawLine(0, 7, 40, 7, 1, Color(0, 0, 0));
	dd.DrawDrawing(5, 6, 20, 4, part);
	dd.DrawImage(2, 3, img, Color(9, 9, 9));
	Drawing d = dd;

	EXPECT_EQ(d.GetSize(), Size(40, 20));
	EXPECT_TRUE(d.IsDots());
	const auto& ops = d.GetOps();
	ASSERT_EQ(ops.size(), 4u);
	EXPECT_EQ(ops[0].kind, DrawingOp::RECT);
	EXPECT_EQ(ops[0].rect, Rect(1, 2, 4, 6));
	EXPECT_EQ(ops[0].color, White());
	EXPECT_EQ(ops[1].kind, DrawingOp::LINE);
	EXPECT_EQ(ops[1].rect, Rect(0, 7, 40, 7));
	EXPECT_EQ(ops[1].width, 1);
	EXPECT_EQ(ops[2].kind, DrawingOp::DRAWING);
	EXPECT_EQ(ops[2].rect, Rect(5, 6, 25, 10));
	EXPECT_EQ(ops[2].drawing.GetSize(), Size(10, 4));
	ASSERT_EQ(ops[2].drawing.GetOps().size(), 1u);
	EXPECT_EQ(ops[2].drawing.GetOps()[0].kind, DrawingOp::IMAGE);
	EXPECT_TRUE(ops[2].drawing.GetOps()[0].image == img);
	EXPECT_EQ(ops[3].kind, DrawingOp::IMAGE_MASK);
	EXPECT_EQ(ops[3].rect, Rect(2, 3, 32, 15));

	// The result is a value: recording on does not change it.
	dd.DrawRect(0, 0, 1, 1, White());
	EXPECT_EQ(d.GetOps().size(), 4u);
	EXPECT_EQ(Drawing(dd).GetOps().size(), 5u);
	EXPECT_FALSE(Drawing(DrawingDraw(3, 3)).IsDots());
	EXPECT_TRUE(Drawing().IsEmpty());
}

TEST(Drawing, AMadeImageIsPaintedOnlyWhenReplayed)
{
	struct Maker : ImageMaker {
		mutable int made = 0;
		Image Make() const override
		{
			made++;
			return Solid(30, 12, Rgb(1, 2, 3));
		}
	};
	auto maker = std::make_shared<Maker>();
	DrawingDraw lazy(10, 4);
	lazy.DrawImage(0, 0, 10, 4, maker);
	Drawing d = lazy;
	EXPECT_EQ(maker->made, 0); // recording keeps the maker, not pixels
	ASSERT_EQ(d.GetOps().size(), 1u);
	EXPECT_EQ(d.GetOps()[0].kind, DrawingOp::IMAGE);

	DrawingDraw eager(10, 4);
	eager.DrawImage(0, 0, 10, 4, Solid(30, 12, Rgb(1, 2, 3)));
	ImageDraw expected(10, 4), replayed(10, 4);
	expected.DrawDrawing(0, 0, 10, 4, Drawing(eager));
	for(int round = 1; round <= 2; round++) {
		replayed.DrawDrawing(0, 0, 10, 4, d);
		EXPECT_EQ(maker->made, round); // made anew by every replay, kept by none
	}
	EXPECT_TRUE(Image(expected) == Image(replayed));
}

TEST(Drawing, AMadeImageIsMadeForTheRasterItShowsIn)
{
	// A maker that answers with an image of the size asked for (its full one when
	// asked for none), and notes each request.
	struct Maker : ImageMaker {
		mutable std::vector<Size> asked;
		Image Make() const override { return Make(Size(300, 120)); }
		Image Make(Size painted) const override
		{
			asked.push_back(painted);
			return Solid(painted.cx, painted.cy, Rgb(200, 0, 0));
		}
	};
	auto maker = std::make_shared<Maker>();
	DrawingDraw d(10, 4);
	d.DrawImage(0, 0, 10, 4, maker);
	Drawing drawing = d;

	ImageDraw image(100, 40);
	image.DrawRect(0, 0, 100, 40, White());
	image.DrawDrawing(20, 8, 50, 20, drawing); // shown at five times its size
	ASSERT_EQ(maker->asked.size(), 1u);
	EXPECT_EQ(maker->asked[0], Size(50, 20));
	Image painted = image;
	EXPECT_EQ(painted[8][20], Rgb(200, 0, 0));
	EXPECT_EQ(painted[27][69], Rgb(200, 0, 0));
	EXPECT_EQ(painted[28][70], Rgb(255, 255, 255));

	// Outside the image, or outside its clip, nothing is made.
	image.DrawDrawing(100, 0, 50, 20, drawing);
	image.DrawDrawing(-60, 30, 50, 20, drawing);
	image.Clip(Rect(0, 0, 10, 10));
	image.DrawDrawing(20, 20, 50, 20, drawing);
	image.End();
	EXPECT_EQ(maker->asked.size(), 1u);

	// A large image is painted in tiles; the image is made once for all it covers.
	ImageDraw wide(40000, 8);
	wide.DrawDrawing(16000, 0, 1000, 8, drawing);
	ASSERT_EQ(maker->asked.size(), 2u);
	EXPECT_EQ(maker->asked[1], Size(1000, 8));
	EXPECT_EQ(Image(wide)[4][16383], Rgb(200, 0, 0));
	EXPECT_EQ(Image(wide)[4][16384], Rgb(200, 0, 0));
}

TEST(Drawing, ReplayIntoADrawingScalesEachAxisEdgeByEdge)
{
	DrawingDraw src(10, 4);
	src.DrawRect(0, 0, 5, 4, White());
	src.DrawRect(5, 1, 5, 3, Color(0, 0, 0));
	src.DrawLine(0, 2, 10, 2, 1, Color(0, 0, 0));
	DrawingDraw inner(2, 2);
	inner.DrawRect(0, 0, 2, 2, White());
	src.DrawDrawing(3, 0, 4, 4, inner);
	Drawing d = src;

	// Replayed into 30 x 2 at (7, 1): x triples, y halves.
	struct Target : DrawingDraw {
		Target() : DrawingDraw(100, 100) {}
	} target;
	static_cast<Draw&>(target).Draw::DrawDrawing(7, 1, 30, 2, d);
	Drawing out = target;
	const auto& ops = out.GetOps();
	ASSERT_EQ(ops.size(), 4u);
	EXPECT_EQ(ops[0].rect, Rect(7, 1, 22, 3));
	EXPECT_EQ(ops[1].rect, Rect(22, 1, 37, 3)); // touches the first on x = 22
	EXPECT_EQ(ops[2].rect, Rect(7, 2, 37, 2));
	EXPECT_EQ(ops[3].kind, DrawingOp::DRAWING);
	EXPECT_EQ(ops[3].rect, Rect(16, 1, 28, 3));

	// A DrawingDraw itself keeps the placement as one operation.
	DrawingDraw keep(50, 50);
	keep.DrawDrawing(7, 1, 30, 2, d);
	ASSERT_EQ(Drawing(keep).GetOps().size(), 1u);
	EXPECT_EQ(Drawing(keep).GetOps()[0].rect, Rect(7, 1, 37, 3));
}

TEST(Drawing, ReplayPaintsTheSamePixelsAsDrawingDirectly)
{
	Font font(Font::SERIF, 60);
	Image img = Solid(9, 3, Rgb(0, 200, 0));
	auto paint = [&](Draw& w, int x, int y) {
		w.Offset(x, y);
		w.DrawRect(0, 0, 80, 50, White());
		w.DrawText(3, -5, "Ag", font, Color(200, 0, 0));
		w.DrawLine(0, 49, 79, 49, 1, Color(0, 0, 255));
		w.DrawImage(60, 10, img);
		w.DrawEllipse(Rect(40, 20, 70, 45), Color(255, 255, 0), 2, Color(0, 0, 0));
		w.Clip(Rect(0, 0, 20, 20));
		w.DrawRect(10, 10, 30, 30, Color(0, 0, 0));
		w.End();
		w.End();
	};
	ImageDraw direct(100, 70);
	paint(direct, 10, 10);
	DrawingDraw dd(80, 50);
	paint(dd, 0, 0);
	Drawing d = dd;
	ImageDraw replayed(100, 70);
	replayed.DrawDrawing(10, 10, 80, 50, d);
	SaveForLook(direct, "drawing_direct");
	SaveForLook(replayed, "drawing_replayed");
	EXPECT_TRUE(Image(direct) == Image(replayed));

	// A nested placement of the whole drawing paints the same again.
	DrawingDraw outer(100, 70);
	outer.DrawDrawing(10, 10, 80, 50, d);
	ImageDraw nested(100, 70);
	Drawing(outer).Paint(nested);
	EXPECT_TRUE(Image(direct) == Image(nested));
}

TEST(Drawing, UnendedClipsAreClosedAndEmptyTargetsDrawNothing)
{
	DrawingDraw dd(10, 10);
	dd.Clip(Rect(0, 0, 5, 5));
	dd.End();
	dd.End(); // one too many: ignored
	dd.Clipoff(Rect(2, 2, 8, 8));
	dd.DrawRect(0, 0, 100, 100, White());
	Drawing d = dd;
	ASSERT_EQ(d.GetOps().size(), 5u);
	EXPECT_EQ(d.GetOps().back().kind, DrawingOp::END);

	ImageDraw w(10, 10);
	d.Paint(w);
	w.DrawRect(0, 0, 1, 1, Color(255, 0, 0)); // the clip no longer holds
	Image img = w;
	EXPECT_EQ(InkBox(img, Rgb(0, 0, 0)), Rect(0, 0, 8, 8));
	EXPECT_EQ(img[2][2], Rgb(255, 255, 255));
	EXPECT_EQ(img[1][1], Rgb(0, 0, 0));

	ImageDraw untouched(4, 4);
	untouched.DrawDrawing(0, 0, 0, 4, d);
	untouched.DrawDrawing(0, 0, 4, 4, Drawing());
	EXPECT_EQ(InkBox(untouched, Rgb(0, 0, 0)), Rect());
}

TEST(Drawing, NestingOfAnyDepthReplaysAndReleasesWithoutRecursion)
{
	// A million drawings, each holding the one before: the innermost paints a red
	// square; every 100,000th level clips with an offset of one pixel and, once the
	// clip has ended, marks its own corner blue. Replayed, the square lands where the
	// offsets add up and each mark where its level starts; released, the chain goes
	// without a deep call chain.
	constexpr int kDepth = 1000000;
	Drawing d;
	{
		DrawingDraw innermost(4, 4);
		innermost.DrawRect(0, 0, 4, 4, Color(255, 0, 0));
		d = innermost;
	}
	for(int level = 1; level < kDepth; level++) {
		DrawingDraw dd(4, 4);
		if(level % 100000 == 0) {
			dd.Clipoff(Rect(1, 1, 40, 40));
			dd.DrawDrawing(0, 0, 4, 4, d);
			dd.End();
			dd.DrawRect(0, 0, 1, 1, Color(0, 0, 255)); // after the clip has ended
		}
		else
			dd.DrawDrawing(0, 0, 4, 4, d);
		d = dd;
	}
	ImageDraw w(20, 20);
	w.DrawRect(0, 0, 20, 20, White());
	w.DrawDrawing(0, 0, 4, 4, d);
	Image img = w;
	EXPECT_EQ(InkBox(img, Rgb(255, 255, 255)), Rect(0, 0, 13, 13));
	for(int corner = 0; corner < 9; corner++)
		EXPECT_EQ(img[corner][corner], Rgb(0, 0, 255)) << corner;
	EXPECT_EQ(img[9][9], Rgb(255, 0, 0));
	EXPECT_EQ(img[12][12], Rgb(255, 0, 0));
	EXPECT_EQ(img[9][8], Rgb(255, 255, 255));

	// A copy shares the chain; releasing one keeps the other whole.
	Drawing copy = d;
	d = Drawing();
	EXPECT_EQ(copy.GetOps().size(), 1u);
	copy = Drawing();
	EXPECT_TRUE(copy.IsEmpty());
}
