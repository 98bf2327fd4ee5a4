#include <Talvex/bsdiff/PatchIo.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/Format.h>
#include <framework/core/Translate.h>

#include <climits>

namespace talvex::detail {

using fw::String;

namespace {

constexpr size_t kStreamBuffer = size_t(1) << 16;

std::FILE* Buffered(std::FILE* stream)
{
	if(stream)
		std::setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
	return stream;
}

} // namespace

String PatchMessage(const char* text) { return fw::t_(text); }

String PatchMessage(const char* text, const String& arg) { return fw::Format(fw::t_(text), arg); }

String PatchMessage(const char* text, int arg) { return fw::Format(fw::t_(text), arg); }

String PatchMessage(const char* text, const String& arg, long long offset)
{
	return fw::Format(fw::t_(text), arg, static_cast<fw::int64>(offset));
}

bool PatchInputExists(const String& path) { return fw::FileExists(path); }

bool ReadInput(const String& path, InputBytes& data)
{
	// The length first, so that a file too long for the format is not read at all.
	const fw::int64 length = fw::GetFileLength(path);
	if(length < 0 || length > INT_MAX)
		return false;
	fw::Fd fd(fw::OpenFileForReading(path));
	if(!fd)
		return false;
	// One read straight into the pages, and one byte more to see the end; a file
	// that has grown meanwhile is read on to its end, one that has shrunk ends early.
	size_t capacity = static_cast<size_t>(length) + 1;
	data.pages = PageBytes(static_cast<unsigned char*>(MapPages(capacity)), PagesDeleter{capacity});
	data.size = 0;
	while(data.pages) {
		const ssize_t got = fw::ReadFull(fd.Get(), data.pages.get() + data.size, capacity - data.size);
		if(got < 0)
			return false;
		data.size += static_cast<size_t>(got);
		if(data.size < capacity)
			return data.size <= INT_MAX;
		if(capacity > INT_MAX)
			return false;
		auto* grown = static_cast<unsigned char*>(RemapPages(data.pages.get(), capacity, capacity * 2));
		if(!grown)
			return false;
		data.pages.release();
		capacity *= 2;
		data.pages = PageBytes(grown, PagesDeleter{capacity});
	}
	return false;
}

std::FILE* OpenInputStream(const String& path)
{
	fw::Fd fd(fw::OpenFileForReading(path));
	std::FILE* stream = fw::StreamOnDescriptor(fd.Get(), "rb");
	if(stream)
		fd.Release(); // the stream closes it
	return Buffered(stream);
}

std::FILE* OpenOutputStream(fw::FileReplacement& output)
{
	fw::Fd fd(fw::DuplicateDescriptor(output.Descriptor()));
	std::FILE* stream = fw::StreamOnDescriptor(fd.Get(), "wb");
	if(stream)
		fd.Release();
	return Buffered(stream);
}

} // namespace talvex::detail
