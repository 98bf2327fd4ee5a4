#include <Talvex/bsdiff/PageMemory.h>

#include <cstdint>
#include <sys/mman.h>

namespace talvex::detail {

void* MapPages(size_t size)
{
	void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	return p == MAP_FAILED ? nullptr : p;
}

void* RemapPages(void* p, size_t size, size_t wanted)
{
	void* moved = mremap(p, size, wanted, MREMAP_MAYMOVE);
	return moved == MAP_FAILED ? nullptr : moved;
}

void UnmapPages(void* p, size_t size)
{
	if(p)
		munmap(p, size);
}

namespace {

// libbz2 frees without a size: it sits in front of what it was given.
constexpr size_t kSizeField = 64;

} // namespace

void* Bzip2AllocPages(void*, int items, int size)
{
	if(items < 0 || size < 0)
		return nullptr;
	const size_t total = static_cast<size_t>(items) * static_cast<size_t>(size) + kSizeField;
	auto* p = static_cast<unsigned char*>(MapPages(total));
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
