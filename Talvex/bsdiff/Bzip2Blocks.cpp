#include <Talvex/bsdiff/Bzip2Blocks.h>
#include <Talvex/bsdiff/Bzip2Format.h>

#include <array>
#include <cstring>

namespace talvex::detail {

namespace {

constexpr std::uint64_t kBlockMagic = kBzip2BlockMagic, kEndMagic = kBzip2EndMagic;
constexpr std::uint64_t kMask48 = (std::uint64_t(1) << 48) - 1;
constexpr int kMagicBits = kBzip2MagicBits, kCrcBits = kBzip2CrcBits, kHeaderBits = 8 * kBzip2HeaderBytes;
// A real stream for a 2 GiB file has a few thousand blocks; more means planted magics.
constexpr size_t kMaxBlocks = size_t(1) << 16;

// Eight bytes from `at`, most significant first, zeros past the end.
std::uint64_t Load64(const unsigned char* data, size_t size, size_t at)
{
	std::uint64_t x = 0;
	for(size_t k = 0; k < 8; k++)
		x = x << 8 | (at + k < size ? data[at + k] : 0);
	return x;
}

// `count` (at most 32) bits from bit offset `bit`, most significant first.
std::uint32_t Bits(const unsigned char* data, size_t size, std::uint64_t bit, int count)
{
	const std::uint64_t x = Load64(data, size, bit / 8);
	return static_cast<std::uint32_t>((x >> (64 - bit % 8 - count)) & ((std::uint64_t(1) << count) - 1));
}

// For the two bytes after the byte in which a magic starts, the shifts at which
// a magic can start there: bit s for the block magic at shift s, bit 8 + s for
// the end magic. Those two bytes lie wholly inside the magic at every shift.
const std::array<std::uint16_t, 65536>& MagicShifts()
{
	static const auto table = [] {
		std::array<std::uint16_t, 65536> t{};
		for(int s = 0; s < 8; s++) {
			t[(kBlockMagic >> (24 + s)) & 0xFFFF] |= std::uint16_t(1 << s);
			t[(kEndMagic >> (24 + s)) & 0xFFFF] |= std::uint16_t(1 << (8 + s));
		}
		return t;
	}();
	return table;
}

} // namespace

std::optional<Bzip2Layout> FindBzip2Blocks(const unsigned char* data, size_t size)
{
	if(size < 4 || std::memcmp(data, "BZh", 3) != 0 || data[3] < '1' || data[3] > '9')
		return std::nullopt;
	const auto& shifts = MagicShifts();
	const std::uint64_t sizeBits = std::uint64_t(size) * 8;
	Bzip2Layout layout;
	bool ended = false;
	for(size_t i = 4; !ended && i + 6 <= size; i++) {
		unsigned found = shifts[data[i + 1] << 8 | data[i + 2]];
		if(!found)
			continue;
		const std::uint64_t x = Load64(data, size, i);
		for(int s = 0; s < 8 && !ended; s++) {
			const std::uint64_t bit = std::uint64_t(i) * 8 + s;
			if(bit + kMagicBits > sizeBits)
				break;
			const std::uint64_t bits = (x >> (16 - s)) & kMask48;
			if((found >> s & 1) && bits == kBlockMagic) {
				if(layout.bounds.empty() ? bit != kHeaderBits : layout.bounds.size() >= kMaxBlocks)
					return std::nullopt;
				layout.bounds.push_back(bit);
			}
			else if((found >> (8 + s) & 1) && bits == kEndMagic) {
				if(layout.bounds.empty())
					return std::nullopt;
				layout.bounds.push_back(bit);
				ended = true;
			}
		}
	}
	if(!ended || layout.bounds.back() + kMagicBits + kCrcBits > sizeBits)
		return std::nullopt;

	std::uint32_t combined = 0;
	for(size_t k = 0; k + 1 < layout.bounds.size(); k++) {
		if(layout.bounds[k + 1] - layout.bounds[k] < kMagicBits + kCrcBits)
			return std::nullopt;
		const std::uint32_t crc = Bits(data, size, layout.bounds[k] + kMagicBits, kCrcBits);
		layout.blockCrcs.push_back(crc);
		combined = CombineBlockCrc(combined, crc);
	}
	layout.combinedCrc = Bits(data, size, layout.bounds.back() + kMagicBits, kCrcBits);
	if(combined != layout.combinedCrc)
		return std::nullopt;
	return layout;
}

std::vector<unsigned char> SingleBlockStream(const unsigned char* data, const Bzip2Layout& layout, size_t index)
{
	const std::uint64_t begin = layout.bounds[index], span = layout.bounds[index + 1] - begin;
	std::vector<unsigned char> out(data, data + 4);
	out.reserve(4 + (span + kMagicBits + kCrcBits + 7) / 8);

	// The block's whole bytes, shifted to start on a byte.
	const size_t first = begin / 8, whole = span / 8;
	const int shift = begin % 8;
	if(shift == 0)
		out.insert(out.end(), data + first, data + first + whole);
	else
		for(size_t j = 0; j < whole; j++)
			out.push_back(static_cast<unsigned char>(data[first + j] << shift | data[first + j + 1] >> (8 - shift)));

	// Past the block's last byte `data` may end: read its bits through Bits.
	const size_t size = (layout.bounds[index + 1] + 7) / 8;
	BitAppender writer(out);
	const int rest = static_cast<int>(span % 8);
	if(rest)
		writer.Put(Bits(data, size, begin + whole * 8, rest), rest);
	writer.Put(kEndMagic, kMagicBits);
	writer.Put(layout.blockCrcs[index], kCrcBits);
	writer.PadToByte();
	return out;
}

} // namespace talvex::detail
