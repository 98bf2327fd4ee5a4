#pragma once
// The search for a text in the bytes of a stream, read in chunks (never one byte at
// a time, never the whole stream at once).
#include <framework/core/String.h>

#include <functional>
#include <sys/types.h>

namespace fw {

// Fills `buffer` with up to `size` bytes; 0 at the end, -1 on an error.
using ChunkReader = std::function<ssize_t(char* buffer, size_t size)>;

// 1 when the bytes of `text` occur as one run in what `read` yields up to its end,
// 0 when they do not (always for an empty text, which reads nothing), -1 when a
// read fails before the text is found.
int SearchText(const ChunkReader& read, const String& text);

// The same over a descriptor from its position on (the read loop of FileIo.h).
int SearchText(int fd, const String& text);

} // namespace fw
