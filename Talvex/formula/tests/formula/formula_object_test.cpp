/*
 * Checks that FormulaObject wraps the drawing of RenderFormula as a QTF rich object of type
 * "drawing" at that drawing's size, painting the same pixels as a direct replay. It also checks
 * that the object streams into QTF text which parses back to one paragraph holding an equal
 * object.
 */
#include <Talvex/formula/FormulaObject.h>
#include <Talvex/formula/FormulaRenderer.h>
#include <Talvex/formula/TextElement.h>

#include "drawing_reader.h"

#include <framework/draw/ImageDraw.h>
#include <framework/richtext/ParseQtf.h>

#include <functional>

using namespace talvex;
using namespace formula_testing;

namespace {

// What `paint` shows in an image of `size`.
fw::Image Picture(Size size, const std::function<void(fw::Draw&)>& paint)
{
	fw::ImageDraw image(size);
	// Both compared pictures start from the same white background.
	image.DrawRect(0, 0, size.cx, size.cy, fw::Color(255, 255, 255));
	paint(image);
	return image;
}

} // namespace

TEST(FormulaObject, IsTheFormulaDrawingAtItsOwnSize)
{
	struct Row {
		const char* text;
		Size size;
	};
	// Unparsable texts are expected at the error element's size, "x" at one element's 133 units,
	// and "x^2" at the scripts' 221.
	const Row rows[] = {
		{"", TextElement("ERROR: (1,1): missing number\n").GetSize()},
		{"x", Size(TextElement("x").GetSize().cx, 133)},
		{"x^2", Size(RenderFormula("x^2").GetSize().cx, 221)},
		{"sqrt x", TextElement("ERROR: (1,6): missing '('\n").GetSize()},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.text);
		fw::QtfRichObject qtf = FormulaObject(r.text);
		const fw::RichObject& object = qtf.GetObject();
		EXPECT_EQ(object.GetTypeName(), "drawing");
		EXPECT_EQ(object.GetSize(), r.size);
		EXPECT_EQ(object.GetPixelSize(), r.size);
		ASSERT_TRUE(object.CanPaint());
		Drawing formula = RenderFormula(r.text);
		fw::Image shown = Picture(r.size, [&](fw::Draw& w) { object.Paint(w, Rect(0, 0, r.size.cx, r.size.cy)); });
		fw::Image direct = Picture(r.size, [&](fw::Draw& w) { w.DrawDrawing(0, 0, r.size.cx, r.size.cy, formula); });
		// Painting through the object and replaying the drawing directly must give identical
		// pixels.
		EXPECT_TRUE(shown == direct);
	}
}

TEST(FormulaObject, StreamsIntoQtf)
{
	fw::QtfRichObject qtf = FormulaObject("a/b");
	Size size = RenderFormula("a/b").GetSize();
	String text = "[ " + qtf + "]";
	// An rfind from position 0 matches only a prefix, so the QTF text must start with the type and
	// the size.
	EXPECT_EQ(String(qtf).rfind("@@drawing:" + std::to_string(size.cx) + "&" + std::to_string(size.cy), 0), 0u);

	fw::RichText document = fw::ParseQTF(text);
	ASSERT_EQ(document.GetPartCount(), 1);
	const fw::RichPara& para = document.GetPara(0);
	int objects = 0;
	for(const fw::RichPara::Part& part : para.part)
		if(part.IsObject()) {
			objects++;
			EXPECT_EQ(part.object, qtf.GetObject());
		}
	EXPECT_EQ(objects, 1);
}
