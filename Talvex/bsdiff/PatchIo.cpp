#include <Talvex/bsdiff/PatchIo.h>
#include <Talvex/bsdiff/Patch.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/Format.h>
#include <framework/core/SysCalls.h>
#include <framework/core/Translate.h>

#include <algorithm>
#include <climits>
#include <sys/stat.h>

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

InputRead ReadInput(const String& path, InputBytes& data)
{
	data = InputBytes();
	fw::Fd fd(fw::OpenFileForReading(path));
	struct stat st;
	if(!fd || fw::Sys().fstat(fd.Get(), &st) != 0)
		return InputRead::Unreadable;
	// A regular file only: a device such as /dev/zero has no end to read up to.
	// One too long for the format is not read at all.
	if(!S_ISREG(st.st_mode) || st.st_size > INT_MAX)
		return InputRead::Unreadable;
	// Read straight into the pages, up to the size found here: a file that has
	// shrunk meanwhile ends early, one that grows is not followed.
	const size_t size = static_cast<size_t>(st.st_size), span = std::max<size_t>(size, 1);
	data.pages = PageBytes(static_cast<unsigned char*>(MapPages(span)), PagesDeleter{span});
	if(!data.pages)
		return InputRead::NoMemory;
	const ssize_t got = fw::ReadFull(fd.Get(), data.pages.get(), size);
	if(got < 0)
		return InputRead::Unreadable;
	data.size = static_cast<size_t>(got);
	return InputRead::Done;
}

bool InputFailure(InputRead read, const String& path)
{
	return SetPatchError(read == InputRead::NoMemory ? PatchMessage("Not enough memory")
	                                                 : PatchMessage("Error opening %s", path));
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
