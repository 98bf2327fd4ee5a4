#include <Talvex/bsdiff/Patch.h>

#include <cstdint>
#include <utility>

namespace talvex {

namespace {

// Constructed on first use (at the latest by the first failure), so a failure
// reported during another file's static initialisation still finds it.
fw::String& PatchErrorText()
{
	static fw::String text;
	return text;
}

} // namespace

bool SetPatchError(fw::String message)
{
	PatchErrorText() = std::move(message);
	return false;
}

fw::String GetPatchError()
{
	return PatchErrorText();
}

void EncodeOffset(int value, unsigned char* out)
{
	// Widened first, so that even the one value the format never holds (-2^31)
	// has a magnitude.
	long long m = value < 0 ? -static_cast<long long>(value) : value;
	for(int k = 0; k < 8; k++) {
		out[k] = static_cast<unsigned char>(m % 256);
		m /= 256;
	}
	if(value < 0)
		out[7] |= 0x80;
}

int DecodeOffset(const unsigned char* in)
{
	auto r = static_cast<std::int32_t>(static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
	                                   static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24);
	// -(-2^31) does not fit: it stays -2^31, which every reader rejects as negative.
	if((in[7] & 0x80) && r != INT32_MIN)
		r = -r;
	return r;
}

} // namespace talvex
