#pragma once
// The picture of a rich object as a file shows it: its own pixels with their alpha.
#include <framework/draw/Image.h>
#include <framework/richtext/RichObject.h>

namespace fw {

// The object painted into `px` pixels, transparent where it paints nothing and
// translucent where it paints so; an object that covers its rectangle gives an
// opaque picture, the same as one painted over white.
Image PaintObjectPicture(const RichObject& object, Size px);

} // namespace fw
