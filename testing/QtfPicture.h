#pragma once
// Pictures written into QTF text the way topic files hold them, for tests that read
// them back: "@@image:cx&cy" and the packed payload. Header only: the programs that
// include it link fw::richtext, which brings zlib.
#include <framework/draw/Image.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace fw::testing {

// The payload bytes (all >= 128) of `data`: groups of one byte with bit 7 of each of
// up to seven data bytes, then those bytes' bits 0-6.
inline String PackQtfPayload(const String& data)
{
	String out;
	for(size_t i = 0; i < data.size(); i += 7) {
		const size_t n = std::min<size_t>(7, data.size() - i);
		unsigned char high = 0x80;
		for(size_t t = 0; t < n; t++)
			high |= ((unsigned char)data[i + t] >> 7) << t;
		out += char(high);
		for(size_t t = 0; t < n; t++)
			out += char(0x80 | (data[i + t] & 0x7F));
	}
	return out;
}

// The data of an "image" object: format 4, the size, eight zero bytes and the zlib
// stream of the premultiplied blue, green, red, alpha pixels.
inline String QtfImageData(const Image& image)
{
	String pixels;
	for(int y = 0; y < image.GetHeight(); y++)
		for(int x = 0; x < image.GetWidth(); x++) {
			const RGBA p = image[y][x];
			for(byte c : {p.b, p.g, p.r})
				pixels += char((c * p.a + 127) / 255);
			pixels += char(p.a);
		}
	uLongf size = compressBound(uLong(pixels.size()));
	String z(size, '\0');
	compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(pixels.data()),
	         uLong(pixels.size()));
	z.resize(size);
	const int cx = image.GetWidth(), cy = image.GetHeight();
	String data = {char(4), char(cx & 255), char(cx >> 8), char(cy & 255), char(cy >> 8)};
	return data + String(8, '\0') + z;
}

// The object as it stands in a topic file: the payload wrapped after every 80 bytes.
inline String QtfImageObject(const Image& image, Size dots)
{
	const String payload = PackQtfPayload(QtfImageData(image));
	String out = "@@image:" + std::to_string(dots.cx) + "&" + std::to_string(dots.cy);
	for(size_t i = 0; i < payload.size(); i += 80)
		out += "\n" + payload.substr(i, 80);
	return out;
}

// A small picture as a topic holds it: 3 x 2 pixels, opaque red, green and blue, then
// white at half alpha, transparent and opaque black; the object is "@@image:19&13".
inline String QtfImageExamplePayload()
{
	const char* hex = "808483808280808080808080808080f8f9dae3e0f8ff9fe19abf88e0f8df8084e48c90f09f8081ab8288fa";
	String out;
	for(const char* p = hex; p[0] && p[1]; p += 2)
		out += char(std::stoi(String(p, 2), nullptr, 16));
	return out;
}

// A picture easy to find again: the left half opaque red, the right half opaque blue.
inline Image RedBluePicture(int cx, int cy)
{
	ImageBuffer b(cx, cy);
	for(int y = 0; y < cy; y++)
		for(int x = 0; x < cx; x++)
			b[y][x] = x < cx / 2 ? RGBA{255, 0, 0, 255} : RGBA{0, 0, 255, 255};
	return Image(std::move(b));
}

// Colours close enough to be taken for one another after scaling and rendering.
inline bool NearColour(RGBA a, RGBA b)
{
	return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
}

} // namespace fw::testing
