// Replaying a nested drawing (a formula-like tree of placed text images)
// into an image, against painting the same images and rules there directly.
#include "FastestTime.h"
#include <framework/draw/Drawing.h>
#include <framework/draw/ImageDraw.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace fw;

namespace {

struct Leaf {
	Rect rect;
	Image image;
};

// Text-sized images, placed at their own size, joined pairwise up to one drawing.
Drawing Build(const std::vector<Leaf>& leaves, size_t from, size_t to, Rect& box)
{
	if(to - from == 1) {
		box = leaves[from].rect;
		DrawingDraw dd(box.Width(), box.Height(), true);
		dd.DrawImage(0, 0, box.Width(), box.Height(), leaves[from].image);
		return dd;
	}
	size_t mid = (from + to) / 2;
	Rect a, b;
	Drawing left = Build(leaves, from, mid, a);
	Drawing right = Build(leaves, mid, to, b);
	box = Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
	DrawingDraw dd(box.Width(), box.Height(), true);
	dd.DrawDrawing(a.left - box.left, a.top - box.top, a.Width(), a.Height(), left);
	dd.DrawDrawing(b.left - box.left, b.top - box.top, b.Width(), b.Height(), right);
	return dd;
}

} // namespace

int main()
{
	std::vector<Leaf> leaves;
	for(int i = 0; i < 256; i++) {
		// A one-letter text element is about 70 x 133 units.
		ImageBuffer b(70, 133);
		b.Fill(RGBA{byte(i), 255, 255, 255});
		leaves.push_back({Rect(Point((i % 16) * 70, (i / 16) * 133), Size(70, 133)), Image(std::move(b))});
	}
	Rect box;
	Drawing tree = Build(leaves, 0, leaves.size(), box);
	ImageDraw target(box.right, box.bottom);
	double direct = bench::FastestSeconds(5, [&] {
		for(int r = 0; r < 20; r++)
			for(const Leaf& leaf : leaves)
				target.DrawImage(leaf.rect, leaf.image);
	});
	double replay = bench::FastestSeconds(5, [&] {
		for(int r = 0; r < 20; r++)
			tree.Paint(target, box.left, box.top);
	});
	std::printf("replay of a 256-leaf nested drawing: %.4f s, direct painting %.4f s, ratio %.2f\n",
	            replay, direct, replay / direct);
	return 0;
}
