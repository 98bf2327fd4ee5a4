/*
 * Implements Image as a shared pointer to one immutable pixel store, filled by moving an
 * ImageBuffer's pixels in, and ImageBuffer as a writable pixel vector that can be copied out of an
 * image.
 */
#include <framework/draw/Image.h>

#include <algorithm>
#include <atomic>

namespace fw {

struct Image::Data {
	Size size;
	std::vector<RGBA> pixels;
	uint64 serial = 0;
};

namespace {

// Serials start at 1, so 0 stays free for an image with no store (GetSerial).
uint64 NextSerial()
{
	static std::atomic<uint64> serial{0};
	return ++serial;
}

} // namespace

Image::Image(ImageBuffer&& buffer)
{
	// An empty buffer gives an image with no store, and is still reset like a moved-from one.
	if(buffer.IsEmpty()) {
		buffer = ImageBuffer();
		return;
	}
	auto d = std::make_shared<Data>();
	d->size = buffer.size;
	d->pixels = std::move(buffer.pixels);
	d->serial = NextSerial();
	buffer = ImageBuffer();
	data = std::move(d);
}

Size Image::GetSize() const
{
	return data ? data->size : Size();
}

// There is no check here: an empty image has no store, so it must not be indexed.
const RGBA* Image::operator[](int y) const
{
	return data->pixels.data() + size_t(y) * size_t(data->size.cx);
}

RGBA Image::Pixel(int x, int y) const
{
	if(!data || x < 0 || y < 0 || x >= data->size.cx || y >= data->size.cy)
		return RGBA();
	return (*this)[y][x];
}

bool operator==(const Image& a, const Image& b)
{
	// Copies that share a store are equal at once; otherwise sizes are compared, then pixels, and
	// two empty images are equal whatever their stores.
	if(a.data == b.data)
		return true;
	if(a.GetSize() != b.GetSize())
		return false;
	if(a.IsEmpty())
		return true;
	return a.data->pixels == b.data->pixels;
}

uint64 Image::GetSerial() const
{
	return data ? data->serial : 0;
}

ImageBuffer::ImageBuffer(int cx, int cy)
{
	// A zero or negative side leaves the buffer 0 x 0 with no pixels allocated.
	if(cx <= 0 || cy <= 0)
		return;
	size = Size(cx, cy);
	pixels.assign(size_t(cx) * size_t(cy), RGBA());
}

ImageBuffer::ImageBuffer(const Image& image)
{
	if(image.IsEmpty())
		return;
	size = image.GetSize();
	pixels = image.data->pixels;
}

void ImageBuffer::Fill(RGBA c)
{
	std::fill(pixels.begin(), pixels.end(), c);
}

} // namespace fw
