#pragma once
// Pictures: `Image` is a shared, immutable RGBA picture; `ImageBuffer` is the writable
// pixel buffer from which one is made. Pixels hold straight (not premultiplied) alpha.
#include <framework/core/Geometry.h>
#include <framework/core/String.h>

#include <memory>
#include <utility>
#include <vector>

namespace fw {

struct RGBA {
	byte r = 0, g = 0, b = 0, a = 0;
	friend constexpr bool operator==(const RGBA&, const RGBA&) = default;
};

class ImageBuffer;

class Image {
public:
	Image() = default; // empty: 0 x 0
	// Takes the buffer's pixels; the buffer is left empty.
	Image(ImageBuffer&& buffer);

	Size GetSize() const;
	int GetWidth() const { return GetSize().cx; }
	int GetHeight() const { return GetSize().cy; }
	bool IsEmpty() const { return GetWidth() <= 0 || GetHeight() <= 0; }

	// Row y, GetWidth() pixels; y must lie inside the image.
	const RGBA* operator[](int y) const;
	// The pixel at (x, y); a transparent black one outside the image.
	RGBA Pixel(int x, int y) const;

	// Same size and the same pixels.
	friend bool operator==(const Image& a, const Image& b);

	// A number that tells apart the pixel stores of different images; copies of one
	// image share it. Drawing targets use it to embed an image once.
	uint64 GetSerial() const;

private:
	struct Data;
	explicit Image(std::shared_ptr<const Data> data) : data(std::move(data)) {}
	std::shared_ptr<const Data> data;
	friend class ImageBuffer;
	friend class ImageDraw;
};

class ImageBuffer {
public:
	ImageBuffer() = default;
	// A buffer of cx x cy transparent black pixels (negative sizes count as 0).
	ImageBuffer(int cx, int cy);
	explicit ImageBuffer(Size sz) : ImageBuffer(sz.cx, sz.cy) {}
	// A writable copy of the image's pixels.
	explicit ImageBuffer(const Image& image);

	Size GetSize() const { return size; }
	int GetWidth() const { return size.cx; }
	int GetHeight() const { return size.cy; }
	bool IsEmpty() const { return size.cx <= 0 || size.cy <= 0; }

	RGBA* operator[](int y) { return pixels.data() + size_t(y) * size_t(size.cx); }
	const RGBA* operator[](int y) const { return pixels.data() + size_t(y) * size_t(size.cx); }
	void Fill(RGBA c);

private:
	// Allocates pixels without setting them: a store made to a size is left as it
	// comes (RGBA is a plain aggregate), one made from values is copied.
	template <class T>
	struct UnsetAllocator : std::allocator<T> {
		template <class U>
		struct rebind {
			using other = UnsetAllocator<U>;
		};
		UnsetAllocator() = default;
		template <class U>
		UnsetAllocator(const UnsetAllocator<U>&) noexcept
		{}
		template <class U, class... Args>
		void construct(U* p, Args&&... args)
		{
			if constexpr(sizeof...(Args) > 0)
				::new(static_cast<void*>(p)) U(std::forward<Args>(args)...);
		}
	};
	using PixelStore = std::vector<RGBA, UnsetAllocator<RGBA>>;
	// A buffer whose pixels are left unset, for a painter that writes every one.
	static ImageBuffer Unset(Size size);

	Size size;
	PixelStore pixels;
	friend class Image;
	friend class ImageDraw;
};

} // namespace fw
