#pragma once
// Pictures kept in QTF text: objects of type "image", whose payload packs a small
// header and the zlib-compressed pixels.
#include <framework/draw/Image.h>
#include <framework/richtext/RichObject.h>

namespace fw {

// Pictures with more pixels than this are refused: no topic needs them, and the
// pixels are held in memory whole.
constexpr int64 kMaxQtfImagePixels = int64(1) << 24;

// The picture of an "image" object's payload (the bytes 128-255 after "cx&cy", line
// breaks left out). The payload packs data bytes in groups: a byte whose bits 0-6 are
// bit 7 of each of the up to seven data bytes after it, then those data bytes' bits
// 0-6. The data are the byte 4, the width and height in pixels (16 bits each, little
// endian), eight bytes that are ignored, and one zlib stream that inflates to exactly
// width x height premultiplied blue, green, red and alpha bytes, rows from the top.
// Anything else (another first byte, a bad or short stream, bytes after it, more than
// kMaxQtfImagePixels) gives an empty image.
Image DecodeQtfImage(const String& payload);

// An "image" object of `size` dots that shows `image` scaled into its rectangle;
// `payload` is kept as the object's data.
RichObject CreateImageObject(const Image& image, Size size, const String& payload = String());

} // namespace fw
