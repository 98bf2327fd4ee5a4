#pragma once
// PNG files of images (through cairo's PNG support).
#include <framework/draw/Image.h>

namespace fw {

// The image as PNG data; "" for an empty image or one with a side over 32767 pixels.
String EncodePng(const Image& image);
// The image of PNG data; an empty image when the data is not a PNG.
Image DecodePng(const String& data);

} // namespace fw
