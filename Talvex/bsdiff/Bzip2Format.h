#pragma once
// What the bzip2 stream format fixes, for the readers and the writer that work on
// a stream's blocks; internal.
//
// A stream is "BZh" and a level digit, then blocks, each starting with the 48-bit
// block magic and the block's 32-bit CRC, then the 48-bit end magic, the combined
// CRC and zero bits up to a byte. Blocks are not byte-aligned.
#include <cstdint>
#include <vector>

namespace talvex::detail {

constexpr std::uint64_t kBzip2BlockMagic = 0x314159265359, kBzip2EndMagic = 0x177245385090;
constexpr int kBzip2MagicBits = 48, kBzip2CrcBits = 32;
// "BZh" and the level digit.
constexpr int kBzip2HeaderBytes = 4;

// The combined CRC after one more block: the block CRCs in order, each folded in
// after a rotation by one bit.
inline std::uint32_t CombineBlockCrc(std::uint32_t combined, std::uint32_t blockCrc)
{
	return (combined << 1 | combined >> 31) ^ blockCrc;
}

// Appends bits to a byte string, most significant first.
class BitAppender {
public:
	explicit BitAppender(std::vector<unsigned char>& out) : out(out) {}

	// The low `count` bits of value, at most 56.
	void Put(std::uint64_t value, int count)
	{
		pending = pending << count | (value & ((std::uint64_t(1) << count) - 1));
		filled += count;
		while(filled >= 8) {
			filled -= 8;
			out.push_back(static_cast<unsigned char>(pending >> filled));
		}
	}

	// Zero bits up to the next byte.
	void PadToByte()
	{
		if(filled)
			Put(0, 8 - filled);
	}

private:
	std::vector<unsigned char>& out;
	std::uint64_t pending = 0; // the bits not yet in a whole byte, the newest lowest
	int filled = 0;
};

} // namespace talvex::detail
