#pragma once
// Inside framework/draw: the pixel store of an `Image`. An image taken from an opaque
// ImageDraw keeps the painted cairo surface and converts it to RGBA on the first read
// of its pixels, so an image that is only placed (in a drawing, say) and never read
// costs no conversion.
#include <framework/draw/Image.h>

#include <mutex>

struct _cairo_surface;

namespace fw {

namespace detail {

// The largest picture the framework makes (ImageDraw paints, DecodePng reads): 2^28
// pixels in all (1 GiB of RGBA) and 2^22 pixels a side.
constexpr int64 kMaxImagePixels = int64(1) << 28;
constexpr int kMaxImageSide = 1 << 22;

} // namespace detail

struct Image::Data {
	Size size;
	uint64 serial = 0;

	// Holds a reference to `surface`, an opaque (RGB24) surface of `size`.
	static std::shared_ptr<const Data> FromPainted(_cairo_surface* surface, Size size);
	Data() = default;
	Data(const Data&) = delete;
	~Data();

	// The pixels, row after row.
	const RGBA* Pixels() const;

	mutable ImageBuffer::PixelStore pixels; // set when made, or on the first read of a painted image

private:
	struct Painting {
		std::once_flag once;
		_cairo_surface* surface = nullptr; // released once converted
	};
	std::unique_ptr<Painting> painting; // fixed when made
};

} // namespace fw
