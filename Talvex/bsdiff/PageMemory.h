#pragma once
// Memory taken from the system in whole pages and given straight back when
// freed; internal. Blocks decoded on worker threads come and go by megabytes:
// from malloc, their freed memory would stay with the threads' arenas and keep
// the process's peak above what the blocks ever held at once. Requests of 2 MB
// and more are asked for as huge pages: each page touched for the first
// time costs a fault, and the files, suffix arrays, tables and bzip2 blocks here
// are touched whole, so huge pages cut those faults by a factor of 512. A
// request of which little will be written (a coder's arrays for a small block)
// stays on small pages.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace talvex::detail {

// What a request of `size` bytes spans once touched: whole huge pages from
// 2 MB on.
size_t Span(size_t size);

// `size` bytes of fresh (zeroed) pages, or null. Address space is cheap: pages
// that are never touched take no memory. Huge pages only when `touched`, the
// bytes that will be written at most, reaches one: a huge page touched at one
// byte takes all its 2 MB.
void* MapPages(size_t size, size_t touched = SIZE_MAX);
// The pages at `p` (taken for `size` bytes) grown or shrunk to `wanted` bytes,
// moved where needed, or null (then `p` is as it was).
void* RemapPages(void* p, size_t size, size_t wanted);
// Gives back the pages at `p`, taken for `size` bytes.
void UnmapPages(void* p, size_t size);

// Owns pages taken by MapPages; `size` is what they span.
struct PagesDeleter {
	size_t size = 0;
	void operator()(unsigned char* p) const { UnmapPages(p, size); }
};
using PageBytes = std::unique_ptr<unsigned char, PagesDeleter>;

// libbz2's allocation functions (bz_stream's bzalloc and bzfree) on pages. A
// coder's arrays are sized for the largest block, and a small block touches
// little of them: `opaque`, when not null, points to a size_t bound on the
// bytes the coder writes of any one array.
void* Bzip2AllocPages(void* opaque, int items, int size);
void Bzip2FreePages(void* opaque, void* p);

} // namespace talvex::detail
