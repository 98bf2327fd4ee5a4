/*
 * Looks for a run of bytes in a stream that is read in chunks. The last n - 1 bytes of each pass
 * are moved to the front of the buffer, so a match split between two reads is still found. The
 * descriptor form plugs ReadFull in as the reader.
 */
#include <framework/core/TextSearch.h>

#include <framework/core/FileIo.h>

#include <cstring>
#include <vector>

namespace fw {

int SearchText(const ChunkReader& read, const String& text)
{
	const size_t n = text.size();
	if(n == 0)
		return 0;
	std::vector<char> buffer(std::max<size_t>(65536, 2 * n));
	size_t kept = 0; // the tail of the last chunk, so that a match may straddle two
	for(;;) {
		ssize_t got = read(buffer.data() + kept, buffer.size() - kept);
		if(got < 0)
			return -1;
		if(got == 0)
			return 0;
		size_t have = kept + size_t(got);
		if(have >= n && memmem(buffer.data(), have, text.data(), n))
			return 1;
		// Keeping n - 1 bytes is enough: for "abcd", a kept tail "bcd" meets a next chunk that
		// starts with "d". The 2n buffer size leaves room for at least n + 1 new bytes after the
		// kept ones.
		kept = std::min(have, n - 1);
		std::memmove(buffer.data(), buffer.data() + have - kept, kept);
	}
}

int SearchText(int fd, const String& text)
{
	return SearchText([fd](char* buffer, size_t size) { return ReadFull(fd, buffer, size); }, text);
}

} // namespace fw
