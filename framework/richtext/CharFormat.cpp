/*
 * Turns a character format into a Font; a dashed underline is drawn as a plain underline.
 */
#include <framework/draw/Font.h>
#include <framework/richtext/Format.h>

namespace fw {

Font CharFormat::GetFont() const
{
	return Font(face, height).Bold(bold).Italic(italic).Underline(underline || dashed).Strikeout(strikeout);
}

} // namespace fw
