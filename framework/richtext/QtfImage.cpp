#include <framework/draw/Draw.h>
#include <framework/richtext/QtfImage.h>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace fw {

namespace {

constexpr unsigned char kImageFormat = 4;
constexpr size_t kHeaderSize = 13; // format byte, width, height, eight ignored bytes

// The data bytes of a payload; false when a group holds no data byte.
bool Unpack(const String& payload, std::vector<unsigned char>& data)
{
	data.reserve(payload.size() / 8 * 7 + 7);
	for(size_t i = 0; i < payload.size();) {
		const unsigned char high = payload[i++];
		const size_t end = std::min(i + 7, payload.size());
		if(i == end)
			return false;
		for(int bit = 0; i < end; i++, bit++)
			data.push_back((payload[i] & 0x7F) | (((high >> bit) & 1) << 7));
	}
	return true;
}

// Inflates exactly `size` bytes that use all of `in`. The output grows as the stream
// yields it, so a stream that ends early costs no more than it holds.
bool InflateExactly(const unsigned char* in, size_t inSize, size_t size, std::vector<unsigned char>& out)
{
	z_stream z{};
	if(inflateInit(&z) != Z_OK)
		return false;
	z.next_in = const_cast<unsigned char*>(in);
	z.avail_in = uInt(inSize);
	int status = Z_OK;
	while(status == Z_OK && out.size() < size + 1) {
		const size_t have = out.size();
		// One byte beyond `size`, so that a stream that yields more is caught.
		out.resize(std::min(size + 1, std::max<size_t>(have * 2, 1 << 16)));
		z.next_out = out.data() + have;
		z.avail_out = uInt(out.size() - have);
		status = inflate(&z, Z_NO_FLUSH);
		out.resize(out.size() - z.avail_out);
		if(status == Z_BUF_ERROR && z.avail_out > 0)
			break; // the input ended inside the stream
	}
	inflateEnd(&z);
	return status == Z_STREAM_END && out.size() == size && z.avail_in == 0;
}

byte Straight(byte c, byte a)
{
	return a == 0 ? 0 : byte(std::min(255, (c * 255 + a / 2) / a));
}

class ImagePainter : public RichObjectPainter {
public:
	explicit ImagePainter(const Image& image) : image(image) {}
	void Paint(Draw& w, const Rect& r) const override { w.DrawImage(r, image); }

private:
	Image image;
};

} // namespace

Image DecodeQtfImage(const String& payload)
{
	std::vector<unsigned char> data;
	if(!Unpack(payload, data) || data.size() <= kHeaderSize || data[0] != kImageFormat)
		return Image();
	const int cx = data[1] | data[2] << 8, cy = data[3] | data[4] << 8;
	if(cx == 0 || cy == 0 || int64(cx) * cy > kMaxQtfImagePixels)
		return Image();
	std::vector<unsigned char> pixels;
	if(!InflateExactly(data.data() + kHeaderSize, data.size() - kHeaderSize, size_t(cx) * cy * 4, pixels))
		return Image();
	ImageBuffer buffer(cx, cy);
	const unsigned char* s = pixels.data();
	for(int y = 0; y < cy; y++)
		for(RGBA *t = buffer[y], *end = t + cx; t < end; t++, s += 4)
			*t = {Straight(s[2], s[3]), Straight(s[1], s[3]), Straight(s[0], s[3]), s[3]};
	return Image(std::move(buffer));
}

RichObject CreateImageObject(const Image& image, Size size, const String& payload)
{
	return RichObject("image", size, std::make_shared<ImagePainter>(image), image.GetSize(), payload);
}

} // namespace fw
