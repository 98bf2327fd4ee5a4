/*
 * Pins the 8-byte patch number format: EncodeOffset writes the magnitude little-endian in bytes 0
 * to 3, zeros in 4 to 6 and the sign as bit 7 of byte 7; DecodeOffset reads only the low four
 * bytes as a signed word and that bit. It also checks that the error text starts empty and keeps
 * the latest message.
 */
#include <Talvex/bsdiff/Patch.h>

#include <gtest/gtest.h>

#include <array>
#include <climits>

using namespace talvex;
using Bytes = std::array<unsigned char, 8>;

namespace {

// Read before main runs, before any test can fail a call.
const fw::String errorAtStartup = GetPatchError();

Bytes Encode(int value)
{
	Bytes out;
	out.fill(0xAA); // every byte must be written
	EncodeOffset(value, out.data());
	return out;
}

// Example: 300 is 0x012C, so bytes 2C 01; -300 adds 0x80 in byte 7.
TEST(PatchInteger, EncodesMagnitudeLittleEndianWithSignBit)
{
	const struct {
		int value;
		Bytes bytes;
	} rows[] = {
		{0, {0, 0, 0, 0, 0, 0, 0, 0}},
		{300, {0x2C, 0x01, 0, 0, 0, 0, 0, 0}},
		{-300, {0x2C, 0x01, 0, 0, 0, 0, 0, 0x80}},
		{INT_MAX, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
		{-INT_MAX, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80}},
		{-1, {0x01, 0, 0, 0, 0, 0, 0, 0x80}},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.value);
		EXPECT_EQ(Encode(row.value), row.bytes);
	}
}

// Last row: the low word FFFFFFFF is -1, and the sign bit negates it to 1.
TEST(PatchInteger, DecodesOnlyLowFourBytesAndSignBit)
{
	const struct {
		Bytes bytes;
		int value;
		const char* why;
	} rows[] = {
		{{0, 0, 0, 0, 0, 0, 0, 0x80}, 0, "negative zero is zero"},
		{{0, 0, 0, 0x80, 0, 0, 0, 0}, INT_MIN, "byte 3 of 0x80 makes the low word negative"},
		{{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, -1, "low word taken as signed"},
		{{0x01, 0, 0, 0, 0x01, 0, 0, 0}, 1, "byte 4 ignored"},
		{{0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}, 1, "bytes 4 to 6 and low bits of byte 7 ignored"},
		{{0x2C, 0x01, 0, 0, 0, 0, 0, 0xFF}, -300, "only bit 7 of byte 7 is the sign"},
		{{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80}, 1, "a sign on a negative low word flips it back"},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.why);
		EXPECT_EQ(DecodeOffset(row.bytes.data()), row.value);
	}
}

TEST(PatchInteger, RoundTripsAcrossTheRange)
{
	std::vector<int> values = {0, 1, -1, INT_MAX, -INT_MAX};
	for(int shift = 0; shift < 31; shift++)
		for(int delta : {-1, 0, 1}) {
			// Values next to each power of two up to 2^30; 2^30 + 1 still fits an int.
			const int v = static_cast<int>((1LL << shift) + delta);
			values.push_back(v);
			values.push_back(-v);
		}
	for(long long v = -INT_MAX; v <= INT_MAX; v += 9'999'991) // a prime stride touches every byte pattern
		values.push_back(static_cast<int>(v));
	for(int v : values) {
		const Bytes b = Encode(v);
		ASSERT_EQ(DecodeOffset(b.data()), v);
		// The encoder must leave bytes 4 to 6 zero and put nothing but the sign in byte 7.
		ASSERT_EQ(b[4] | b[5] | b[6], 0) << v;
		ASSERT_EQ(b[7] & 0x7F, 0) << v;
	}
}

TEST(PatchErrorText, EmptyUntilFirstFailureThenKeepsTheLatest)
{
	// Read during static initialisation, before any test could set an error.
	EXPECT_EQ(errorAtStartup, "");
	// SetPatchError returns false as well as storing the text.
	EXPECT_FALSE(SetPatchError("first"));
	EXPECT_EQ(GetPatchError(), "first");
	EXPECT_FALSE(SetPatchError("second"));
	EXPECT_EQ(GetPatchError(), "second");
}

} // namespace
