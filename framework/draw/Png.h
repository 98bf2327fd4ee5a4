#pragma once
// PNG files of images: written through cairo's PNG support, read with libpng.
#include <framework/draw/Image.h>

namespace fw {

// The image as PNG data; "" for an empty image or one with a side over 32767 pixels.
String EncodePng(const Image& image);
// The image of PNG data; an empty image when the data is not a whole PNG, or when its
// header names a picture larger than the framework makes (2^28 pixels in all, 2^22 a
// side), or one that its image data, inflated as far as deflate can, could not fill.
// Such a picture is refused before any pixel is decoded, and a chunk longer than the
// data is refused when it is met.
Image DecodePng(const String& data);

} // namespace fw
