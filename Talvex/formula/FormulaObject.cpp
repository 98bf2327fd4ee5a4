/*
 * Renders the formula, replays it into a new drawing of the same size, and wraps that as a
 * rich-text drawing object.
 */
#include <Talvex/formula/FormulaObject.h>

#include <Talvex/formula/FormulaRenderer.h>

namespace talvex {

using namespace fw;

QtfRichObject FormulaObject(String text)
{
	Drawing formula = RenderFormula(std::move(text));
	Size size = formula.GetSize();
	DrawingDraw copy(size, true);
	copy.DrawDrawing(0, 0, size.cx, size.cy, formula);
	return QtfRichObject(CreateDrawingObject(copy, size, size));
}

} // namespace talvex
