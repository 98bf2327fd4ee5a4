#include <framework/draw/Png.h>
#include <framework/draw/CairoImage.h>
#include <framework/draw/ImageData.h>

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>

namespace fw {

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
	static_cast<String*>(closure)->append(reinterpret_cast<const char*>(data), length);
	return CAIRO_STATUS_SUCCESS;
}

// The bytes of image data (IDAT) the file holds; nothing when a chunk's length field
// passes the data, up to IEND. libpng allocates (and clears) an ancillary chunk's
// buffer from the length field before reading it, so a field that claims gigabytes is
// caught here, by one walk over the chunk headers.
std::optional<uint64_t> ImageDataBytes(const String& data)
{
	constexpr size_t kSignature = 8, kFraming = 12; // length, type, CRC
	size_t pos = kSignature;
	uint64_t imageData = 0;
	while(data.size() - std::min(pos, data.size()) >= kFraming) {
		const unsigned char* c = reinterpret_cast<const unsigned char*>(data.data() + pos);
		size_t length = size_t(c[0]) << 24 | size_t(c[1]) << 16 | size_t(c[2]) << 8 | c[3];
		if(length > data.size() - pos - kFraming)
			return std::nullopt;
		if(std::memcmp(c + 4, "IEND", 4) == 0)
			return imageData;
		if(std::memcmp(c + 4, "IDAT", 4) == 0)
			imageData += length;
		pos += kFraming + length;
	}
	return std::nullopt;
}

// Deflate makes at most about 1032 bytes of one (a 2-bit code for a copy of 258 bytes).
constexpr uint64_t kMaxInflation = 1032;

// Reads one PNG held in memory as straight RGBA, in two steps so that the pixels are
// allocated only for a header that passed the limits. libpng reports errors by
// longjmp to the step running: neither step keeps an object with a destructor.
class PngReader {
public:
	explicit PngReader(const String& data) : data(data)
	{
		png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
		if(png)
			info = png_create_info_struct(png);
	}
	~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
	PngReader(const PngReader&) = delete;
	PngReader& operator=(const PngReader&) = delete;

	// The picture's size, its transformations to RGBA set; 0 x 0 when refused.
	Size ReadHeader()
	{
		std::optional<uint64_t> imageData = ImageDataBytes(data);
		if(!png || !info || !imageData || setjmp(png_jmpbuf(png)))
			return Size();
		png_set_read_fn(png, this, Read);
		// A chunk's buffer and the number of ancillary chunks kept are bounded too.
		png_set_user_limits(png, detail::kMaxImageSide, detail::kMaxImageSide);
		png_set_chunk_malloc_max(png, kMaxChunk);
		png_set_chunk_cache_max(png, kMaxAncillaryChunks);
		png_read_info(png, info);
		png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
		if(w == 0 || h == 0 || w > png_uint_32(detail::kMaxImageSide) || h > png_uint_32(detail::kMaxImageSide) ||
		   int64(w) * h > detail::kMaxImagePixels)
			return Size();
		// A picture its image data cannot fill is refused before its pixels are allocated.
		// Interlaced or not, the rows hold at least the pixels' bits.
		uint64_t rawBits = uint64_t(w) * h * png_get_channels(png, info) * png_get_bit_depth(png, info);
		if(rawBits / 8 > kMaxInflation * *imageData)
			return Size();
		png_set_expand(png); // palette to RGB, grey below 8 bits to 8, tRNS to alpha
		png_set_strip_16(png);
		png_set_gray_to_rgb(png);
		png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
		passes = png_set_interlace_handling(png);
		png_read_update_info(png, info);
		if(png_get_rowbytes(png, info) != size_t(w) * sizeof(RGBA))
			return Size();
		return Size(int(w), int(h));
	}

	// Decodes every row into `pixels` (of the header's size) and reads up to IEND.
	bool ReadPixels(ImageBuffer& pixels)
	{
		if(setjmp(png_jmpbuf(png)))
			return false;
		for(int pass = 0; pass < passes; pass++)
			for(int y = 0; y < pixels.GetHeight(); y++)
				png_read_row(png, reinterpret_cast<png_bytep>(pixels[y]), nullptr);
		png_read_end(png, nullptr);
		return true;
	}

private:
	static constexpr png_alloc_size_t kMaxChunk = 8 << 20;
	static constexpr png_uint_32 kMaxAncillaryChunks = 128;

	static void Read(png_structp png, png_bytep out, size_t length)
	{
		PngReader& r = *static_cast<PngReader*>(png_get_io_ptr(png));
		if(r.data.size() - r.pos < length)
			png_error(png, "unexpected end of data");
		std::memcpy(out, r.data.data() + r.pos, length);
		r.pos += length;
	}
	[[noreturn]] static void OnError(png_structp png, png_const_charp)
	{
		png_longjmp(png, 1);
	}
	static void OnWarning(png_structp, png_const_charp) {}

	const String& data;
	size_t pos = 0;
	png_structp png = nullptr;
	png_infop info = nullptr;
	int passes = 1;
};

} // namespace

String EncodePng(const Image& image)
{
	String png;
	cairo_surface_t* s = detail::ImageSurface(image);
	if(!s)
		return png;
	if(cairo_surface_write_to_png_stream(s, Append, &png) != CAIRO_STATUS_SUCCESS)
		png.clear();
	cairo_surface_destroy(s);
	return png;
}

Image DecodePng(const String& data)
{
	PngReader reader(data);
	Size size = reader.ReadHeader();
	if(size.cx <= 0 || size.cy <= 0)
		return Image();
	ImageBuffer pixels(size);
	if(!reader.ReadPixels(pixels))
		return Image();
	return Image(std::move(pixels));
}

} // namespace fw
