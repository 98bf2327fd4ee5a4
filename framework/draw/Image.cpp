#include <framework/draw/Image.h>
#include <framework/draw/ImageData.h>

#include <framework/draw/CairoImage.h>

#include <cairo.h>

#include <algorithm>
#include <atomic>

namespace fw {

namespace {

uint64 NextSerial()
{
	static std::atomic<uint64> serial{0};
	return ++serial;
}

} // namespace

std::shared_ptr<const Image::Data> Image::Data::FromPainted(cairo_surface_t* surface, Size size)
{
	auto d = std::make_shared<Data>();
	d->size = size;
	d->serial = NextSerial();
	d->painting = std::make_unique<Painting>();
	d->painting->surface = cairo_surface_reference(surface);
	return d;
}

Image::Data::~Data()
{
	if(painting && painting->surface)
		cairo_surface_destroy(painting->surface);
}

const RGBA* Image::Data::Pixels() const
{
	if(painting)
		std::call_once(painting->once, [this] {
			cairo_surface_t* s = painting->surface;
			const unsigned char* bytes = cairo_image_surface_get_data(s);
			int stride = cairo_image_surface_get_stride(s);
			pixels.resize(size_t(size.cx) * size_t(size.cy));
			for(int y = 0; y < size.cy; y++)
				detail::OpaqueRow(reinterpret_cast<const uint32_t*>(bytes + size_t(y) * size_t(stride)),
				                  pixels.data() + size_t(y) * size_t(size.cx), size.cx);
			cairo_surface_destroy(s);
			painting->surface = nullptr;
		});
	return pixels.data();
}

Image::Image(ImageBuffer&& buffer)
{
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

const RGBA* Image::operator[](int y) const
{
	return data->Pixels() + size_t(y) * size_t(data->size.cx);
}

RGBA Image::Pixel(int x, int y) const
{
	if(!data || x < 0 || y < 0 || x >= data->size.cx || y >= data->size.cy)
		return RGBA();
	return (*this)[y][x];
}

bool operator==(const Image& a, const Image& b)
{
	if(a.data == b.data)
		return true;
	if(a.GetSize() != b.GetSize())
		return false;
	if(a.IsEmpty())
		return true;
	const RGBA* pa = a.data->Pixels();
	return std::equal(pa, pa + size_t(a.GetWidth()) * size_t(a.GetHeight()), b.data->Pixels());
}

uint64 Image::GetSerial() const
{
	return data ? data->serial : 0;
}

ImageBuffer::ImageBuffer(int cx, int cy)
{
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
	image.data->Pixels();
	pixels = image.data->pixels;
}

ImageBuffer ImageBuffer::Unset(Size size)
{
	ImageBuffer b;
	if(size.cx <= 0 || size.cy <= 0)
		return b;
	b.size = size;
	b.pixels.resize(size_t(size.cx) * size_t(size.cy));
	return b;
}

void ImageBuffer::Fill(RGBA c)
{
	std::fill(pixels.begin(), pixels.end(), c);
}

} // namespace fw
