#include <Talvex/bsdiff/PageMemory.h>

#include <framework/core/SysCalls.h>

#include <cstdint>
#include <sys/mman.h>

namespace talvex::detail {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Requests from this size on take huge pages: a first touch of a small page
// costs a fault, and on virtual machines a far dearer one. Smaller requests
// stay on small pages, so that a small file's run takes little memory.
constexpr size_t kHugeFrom = kHugePage;

void* Map(size_t size)
{
	return fw::Sys().mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
}

} // namespace

size_t Span(size_t size) { return size < kHugeFrom ? size : (size + kHugePage - 1) / kHugePage * kHugePage; }

void* MapPages(size_t size, size_t touched)
{
	const size_t span = Span(size);
	if(size < kHugeFrom || touched < kHugeFrom)
		return Map(span);
	// Huge pages need an aligned start: one huge page more, and the ends cut off.
	auto* p = static_cast<unsigned char*>(Map(span + kHugePage));
	if(!p)
		return nullptr;
	const size_t head = (kHugePage - reinterpret_cast<std::uintptr_t>(p) % kHugePage) % kHugePage;
	if(head)
		fw::Sys().munmap(p, head);
	fw::Sys().munmap(p + head + span, kHugePage - head);
	fw::Sys().madvise(p + head, span, MADV_HUGEPAGE); // a request only: small pages work as well
	return p + head;
}

void* RemapPages(void* p, size_t size, size_t wanted)
{
	void* moved = fw::Sys().mremap(p, Span(size), Span(wanted), MREMAP_MAYMOVE);
	if(!moved)
		return nullptr;
	if(wanted >= kHugeFrom) // grown from small pages, or moved
		fw::Sys().madvise(moved, Span(wanted), MADV_HUGEPAGE);
	return moved;
}

void UnmapPages(void* p, size_t size)
{
	if(p)
		fw::Sys().munmap(p, Span(size));
}

namespace {

// libbz2 frees without a size: it sits in front of what it was given.
constexpr size_t kSizeField = 64;

} // namespace

void* Bzip2AllocPages(void* opaque, int items, int size)
{
	if(items < 0 || size < 0)
		return nullptr;
	const size_t total = static_cast<size_t>(items) * static_cast<size_t>(size) + kSizeField;
	const size_t touched = opaque ? *static_cast<const size_t*>(opaque) + kSizeField : total;
	auto* p = static_cast<unsigned char*>(MapPages(total, touched));
	if(!p)
		return nullptr;
	*reinterpret_cast<size_t*>(p) = total;
	return p + kSizeField;
}

void Bzip2FreePages(void*, void* p)
{
	if(!p)
		return;
	auto* start = static_cast<unsigned char*>(p) - kSizeField;
	const size_t size = *reinterpret_cast<size_t*>(start);
	UnmapPages(start, size);
}

} // namespace talvex::detail
