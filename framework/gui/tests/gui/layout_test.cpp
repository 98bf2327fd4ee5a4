/*
 * Checks how a window is built from the sample layout file: its title, zoomed size and minimum
 * size, and its children in layout order, each with its id, label, rectangle and parent. It also
 * checks that an empty layout still sizes the window and that a bound action runs once per press.
 * The last test shows that destroying either side of a parent-child pair cuts the link.
 */
#include <framework/gui/Button.h>
#include <framework/gui/TopWindow.h>

// Defined before LayoutFile.h is included, because that header reads it; the WithSampleLayout and
// WithEmptyLayout types used below come from the named file.
#define LAYOUTFILE <framework/gui/tests/gui/sample.lay>
#include <framework/gui/LayoutFile.h>

#include <gtest/gtest.h>

#include <type_traits>

using namespace fw;

namespace {

struct SampleWindow : WithSampleLayout<TopWindow> {
	int presses = 0;
	SampleWindow()
	{
		// The test below shows what this does: it sets the title, and the zoomed layout size
		// becomes both the window's rectangle and its minimum size.
		CtrlLayout(*this, "Sample");
		// Only ok gets an action; cancel has none, which the press test relies on.
		ok <<= callback(this, &SampleWindow::Press);
	}
	void Press() { presses++; }
};

} // namespace

// The generated template derives from both the wrapped window type and the layout's id struct, and
// each item is a member of its declared control type.
static_assert(std::is_base_of_v<TopWindow, WithSampleLayout<TopWindow>>);
static_assert(std::is_base_of_v<SampleLayout__layid, WithSampleLayout<TopWindow>>);
static_assert(std::is_same_v<decltype(WithSampleLayout<TopWindow>::ok), Button>);

TEST(Layout, CtrlLayoutBuildsTheWindowFromItsLayout)
{
	SampleWindow w;
	EXPECT_EQ(w.GetLayoutId(), "SampleLayout");
	EXPECT_EQ(w.GetTitle(), "Sample");
	// Layout units are scaled by the standard font, so expected sizes go through the same zoom
	// instead of being written as pixels.
	Size size = Ctrl::LayoutZoom(300, 130);
	EXPECT_EQ(WithSampleLayout<TopWindow>::GetLayoutSize(), size);
	EXPECT_EQ(w.GetMinSize(), size);
	EXPECT_EQ(w.GetRect(), Rect(Point(0, 0), size));

	ASSERT_EQ(w.GetChildren().size(), 2u);
	EXPECT_EQ(w.GetChildren()[0], &w.ok); // in layout order
	EXPECT_EQ(w.GetChildren()[1], &w.cancel);
	struct Row {
		Button* item;
		const char* id;
		const char* label;
		Rect rect;
	};
	// Each side is zoomed separately, e.g. ok's right edge is HorzLayoutZoom(10) +
	// HorzLayoutZoom(80), not HorzLayoutZoom(90).
	const Row rows[] = {
		{&w.ok, "ok", "OK", Rect(Ctrl::HorzLayoutZoom(10), Ctrl::VertLayoutZoom(90), Ctrl::HorzLayoutZoom(10) + Ctrl::HorzLayoutZoom(80), Ctrl::VertLayoutZoom(90) + Ctrl::VertLayoutZoom(26))},
		{&w.cancel, "cancel", "Cancel", Rect(Ctrl::HorzLayoutZoom(210), Ctrl::VertLayoutZoom(90), Ctrl::HorzLayoutZoom(210) + Ctrl::HorzLayoutZoom(80), Ctrl::VertLayoutZoom(90) + Ctrl::VertLayoutZoom(26))},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.id);
		EXPECT_EQ(row.item->GetLayoutId(), row.id);
		EXPECT_EQ(row.item->GetLabel(), row.label);
		EXPECT_EQ(row.item->GetRect(), row.rect);
		EXPECT_EQ(row.item->GetParent(), &w);
	}
}

TEST(Layout, ALayoutWithoutItemsStillSizesTheWindow)
{
	WithEmptyLayout<TopWindow> w;
	CtrlLayout(w);
	EXPECT_EQ(w.GetLayoutId(), "EmptyLayout");
	EXPECT_TRUE(w.GetChildren().empty());
	EXPECT_EQ(w.GetRect().GetSize(), Ctrl::LayoutZoom(60, 40));
}

TEST(Layout, TheBoundActionRunsOnEachPress)
{
	SampleWindow w;
	w.ok.Action();
	w.ok.Action();
	w.cancel.Action(); // no action bound: nothing happens
	EXPECT_EQ(w.presses, 2);
}

TEST(Layout, ChildrenLeaveTheirParentWhenDestroyed)
{
	TopWindow parent;
	{
		Button b;
		parent.Add(b);
		EXPECT_EQ(parent.GetChildren().size(), 1u);
	}
	EXPECT_TRUE(parent.GetChildren().empty());
	// Declared before gone so that it outlives its parent, whose destruction must reset this
	// pointer.
	Button orphan;
	{
		TopWindow gone;
		gone.Add(orphan);
	}
	EXPECT_EQ(orphan.GetParent(), nullptr);
}
