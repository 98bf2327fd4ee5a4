/*
 * Converts between UTF-16 and UTF-8 through the framework's Utf helpers, after checking the
 * arguments as the Windows calls do; both directions share Deliver, which either reports the
 * needed size or copies the result.
 */
#include <framework/platform/TextConversion.h>

#include <framework/core/Utf.h>

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

// Shared tail of both conversions: report the size or copy into the buffer.
template <class Out, class Text>
int Deliver(const Text& converted, Out* buffer, int bufferSize)
{
	const int size = static_cast<int>(converted.size());
	// A size of 0 asks only for the count, so the buffer is not touched and may be null.
	if(bufferSize == 0)
		return size;
	// A result that does not fit writes nothing.
	if(!buffer || bufferSize < size)
		return 0;
	std::copy(converted.begin(), converted.end(), buffer);
	return size;
}

} // namespace

int WideCharToMultiByte(unsigned codePage, DWORD, const char16_t* wide, int wideLength,
                        char* bytes, int bytesSize, const char* defaultChar, int* usedDefault)
{
	// CP_UTF8 takes neither a default character nor its flag, as on Windows.
	if(codePage != CP_UTF8 || !wide || wideLength == 0 || wideLength < -1 || bytesSize < 0 ||
	   defaultChar || usedDefault)
		return 0;
	// With -1 the view stops before the terminator, so one is appended below and counted: u"hi"
	// with -1 gives 3 bytes, with 2 gives 2.
	std::u16string_view text = wideLength == -1 ? std::u16string_view(wide)
	                                            : std::u16string_view(wide, size_t(wideLength));
	fw::String converted = fw::ToUtf8(fw::WString(text));
	if(wideLength == -1)
		converted.push_back('\0');
	return Deliver(converted, bytes, bytesSize);
}

int MultiByteToWideChar(unsigned codePage, DWORD, const char* bytes, int bytesLength,
                        char16_t* wide, int wideSize)
{
	if(codePage != CP_UTF8 || !bytes || bytesLength == 0 || bytesLength < -1 || wideSize < 0)
		return 0;
	std::string_view text = bytesLength == -1 ? std::string_view(bytes)
	                                          : std::string_view(bytes, size_t(bytesLength));
	fw::WString converted = fw::ToUtf16(fw::String(text));
	if(bytesLength == -1)
		converted.push_back(u'\0');
	return Deliver(converted, wide, wideSize);
}

} // namespace platform
