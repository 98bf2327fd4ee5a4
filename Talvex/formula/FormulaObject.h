#pragma once
// Formulas inside rich text: the formula's drawing as a rich-text object.
#include <framework/core/String.h>
#include <framework/richtext/RichObject.h>

namespace talvex {

// A "drawing" object showing RenderFormula(text), its size in dots the drawing's size
// in units (a line of text elements is 133 dots high), ready to be streamed into QTF.
// A formula that does not parse gives an object that shows its error text.
fw::QtfRichObject FormulaObject(fw::String text);

} // namespace talvex
