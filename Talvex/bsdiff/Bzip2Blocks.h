#pragma once
// The blocks of a bzip2 stream, found by their bit patterns, and each block
// turned into a complete stream of its own that libbz2 decodes independently;
// internal.
// Blocks are not byte-aligned, so the magics are looked for at every bit offset.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace talvex::detail {

struct Bzip2Layout {
	// Bit offsets from the stream's first byte: where each block magic starts,
	// and then where the end magic starts (one more entry than there are blocks).
	std::vector<std::uint64_t> bounds;
	std::vector<std::uint32_t> blockCrcs;
	std::uint32_t combinedCrc = 0;

	size_t BlockCount() const { return blockCrcs.size(); }
};

// The layout of the stream starting at `data`, when the magics explain it: the
// header, a block magic right after it, the blocks up to the first end magic,
// its CRC within `size`, and a combined CRC that matches the block CRCs. A
// false magic inside compressed data can still cut a block wrongly; decoding
// such a piece then fails. Empty when the stream needs reading as a whole.
std::optional<Bzip2Layout> FindBzip2Blocks(const unsigned char* data, size_t size);

// Block `index` as a stream of its own: the same header, the block's bits, the
// end magic and the block CRC as the combined CRC (for one block they are equal).
std::vector<unsigned char> SingleBlockStream(const unsigned char* data, const Bzip2Layout& layout, size_t index);

} // namespace talvex::detail
