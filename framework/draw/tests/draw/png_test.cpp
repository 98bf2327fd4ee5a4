// PNG round trips, the pixel layouts a PNG may hold, and files that claim more than
// they carry.
#include <framework/draw/Png.h>

#include <testing/Cost.h>

#include <zlib.h>

#include <functional>

#include "draw_fixture.h"

using namespace fw;
using namespace fw::draw_testing;

namespace {

void PutBigEndian(String& out, uint32_t v)
{
	for(int shift = 24; shift >= 0; shift -= 8)
		out += char(v >> shift & 0xFF);
}

// One chunk; `claimed` replaces the length field when the chunk is to lie about it.
String Chunk(const char* type, const String& data, int64 claimed = -1)
{
	String out;
	PutBigEndian(out, claimed < 0 ? uint32_t(data.size()) : uint32_t(claimed));
	String body = type + data;
	out += body;
	PutBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
	return out;
}

String Header(uint32_t width, uint32_t height, int depth, int colorType, bool interlaced = false)
{
	String ihdr;
	PutBigEndian(ihdr, width);
	PutBigEndian(ihdr, height);
	ihdr += char(depth);
	ihdr += char(colorType);
	ihdr += String(2, '\0'); // deflate, adaptive filters
	ihdr += char(interlaced);
	return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr);
}

String Deflate(const String& raw)
{
	uLongf size = compressBound(uLong(raw.size()));
	String out(size, '\0');
	compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
	out.resize(size);
	return out;
}

// A whole PNG: the header, `extra` chunks (PLTE, tRNS), the rows (each led by its
// filter byte) in one IDAT, and IEND.
String MakePng(uint32_t width, uint32_t height, int depth, int colorType, const String& rows, const String& extra = "")
{
	return Header(width, height, depth, colorType) + extra + Chunk("IDAT", Deflate(rows)) + Chunk("IEND", "");
}

// A 68-byte file whose image data stops after its first 11 bytes: whole chunks with
// true CRCs, but a deflate stream cut short.
String CutShort(uint32_t width, uint32_t height, int depth, int colorType, bool interlaced = false)
{
	return Header(width, height, depth, colorType, interlaced) + Chunk("IDAT", Deflate(String(4096, '\0')).substr(0, 11)) +
	       Chunk("IEND", "");
}

} // namespace

TEST(Png, RoundTripKeepsOpaquePixelsAndAlpha)
{
	ImageBuffer b(4, 3);
	for(int y = 0; y < 3; y++)
		for(int x = 0; x < 4; x++)
			b[y][x] = RGBA{byte(x * 60), byte(y * 100), 77, 255};
	b[0][0] = RGBA{0, 0, 0, 0};
	b[2][3] = RGBA{255, 0, 0, 255};
	Image img(std::move(b));
	Image back = DecodePng(EncodePng(img));
	EXPECT_TRUE(back == img);
}

TEST(Png, EveryPixelLayoutReadsAsStraightRgba)
{
	const String palette = Chunk("PLTE", String("\xFF\x00\x00\x00\x00\xFF", 6)) + Chunk("tRNS", String("\x80", 1));
	struct Row {
		const char* what;
		int depth, colorType;
		String rows, extra;
		RGBA first, second;
	} rows[] = {
		{"1-bit grey", 1, 0, String("\0\x40", 2), "", Rgb(0, 0, 0), Rgb(255, 255, 255)},
		{"8-bit grey and alpha", 8, 4, String("\0\x10\x20\x30\x40", 5), "", RGBA{16, 16, 16, 32}, RGBA{48, 48, 48, 64}},
		{"16-bit RGB", 16, 2, String("\0\xFF\xFF\0\0\x12\x34\0\0\0\0\xFF\xFF", 13), "", Rgb(255, 0, 18), Rgb(0, 0, 255)},
		{"palette with a transparent entry", 8, 3, String("\0\0\1", 3), palette, RGBA{255, 0, 0, 128}, Rgb(0, 0, 255)},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		Image img = DecodePng(MakePng(2, 1, row.depth, row.colorType, row.rows, row.extra));
		ASSERT_EQ(img.GetSize(), Size(2, 1));
		EXPECT_EQ(img[0][0], row.first);
		EXPECT_EQ(img[0][1], row.second);
	}
}

TEST(Png, BadDataGivesAnEmptyImage)
{
	EXPECT_TRUE(DecodePng("").IsEmpty());
	EXPECT_TRUE(DecodePng("not a png at all").IsEmpty());
	String png = EncodePng(Gradient(8, 8));
	ASSERT_FALSE(png.empty());
	// Every strict prefix is refused without a crash.
	for(size_t n = 0; n < png.size(); n += 7)
		EXPECT_TRUE(DecodePng(png.substr(0, n)).IsEmpty()) << n;
	EXPECT_TRUE(EncodePng(Image()).empty());
}

TEST(Png, AFileClaimingMoreThanItHoldsIsRefusedWithoutTheMemory)
{
	// A 20000 x 20000 picture of one-bit zeros deflates to some 48 KB and would
	// inflate to 1.6 GB of pixels: it is refused from its header.
	String zeros(size_t(20000) * (1 + 20000 / 8), '\0');
	const String bomb = MakePng(20000, 20000, 1, 0, zeros);
	zeros = String();
	struct Row {
		const char* what;
		String png;
	} rows[] = {
		{"an ancillary chunk longer than the file", Header(1, 1, 8, 2) + Chunk("tEXt", "abcd", 0x7FFFFFF0).substr(0, 12)},
		{"image data longer than the file", Header(1, 1, 8, 2) + Chunk("IDAT", "abcd", 0x7FFFFFF0)},
		{"a picture that inflates a thousandfold", bomb},
		{"a side over 2^22 pixels", MakePng((1 << 22) + 1, 1, 1, 0, String(1 + (1 << 19) + 1, '\0'))},
		// Pictures within the limits whose image data is cut short: 1 GB and 335 MB of
		// pixels that 11 bytes cannot fill.
		{"16000 x 16000 RGBA", CutShort(16000, 16000, 8, 6)},
		{"16000 x 16000 RGBA, interlaced", CutShort(16000, 16000, 8, 6, true)},
		{"20 x 2^22 grey", CutShort(20, 1 << 22, 8, 0)},
	};
	EXPECT_EQ(rows[0].png.size(), 45u);
	EXPECT_EQ(rows[4].png.size(), 68u);
	EXPECT_LT(bomb.size(), 64u << 10);
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		int64 before = fw::testing::PeakResidentBytes();
		EXPECT_TRUE(DecodePng(row.png).IsEmpty());
		EXPECT_LT(fw::testing::PeakResidentBytes() - before, 64 << 20);
	}
}

// A file whose image data is cut short costs the same whatever size its header claims
// (the whole picture, allocated and cleared, made it grow with the area); a picture
// whose data, inflated a thousandfold, just fills it is still read.
TEST(Png, AFileCutShortCostsItsOwnLengthWhateverItsHeaderClaims)
{
	struct Row {
		const char* what;
		std::function<String(uint32_t n)> make;
	} rows[] = {
		{"n x n RGBA", [](uint32_t n) { return CutShort(n, n, 8, 6); }},
		{"n x n RGBA, interlaced", [](uint32_t n) { return CutShort(n, n, 8, 6, true); }},
		{"20 x 256n grey", [](uint32_t n) { return CutShort(20, 256 * n, 8, 0); }},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.what);
		double growth = fw::testing::GrowthOverTwoDoublings(
			[&](size_t n) {
				const String png = row.make(uint32_t(n));
				for(int i = 0; i < 20; i++)
					EXPECT_TRUE(DecodePng(png).IsEmpty());
			},
			4000);
		EXPECT_LT(growth, 6.25) << "processor time grew " << growth << " times";
	}

	// 3000 x 3000 grey, all zeros: 9 MB of rows deflated to some 9 KB.
	const uint32_t side = 3000;
	const String raw(size_t(side) * (1 + side), '\0');
	const String zeros = MakePng(side, side, 8, 0, raw);
	EXPECT_LT(zeros.size() * 900, raw.size());
	Image img = DecodePng(zeros);
	ASSERT_EQ(img.GetSize(), Size(side, side));
	EXPECT_EQ(img[side - 1][side - 1], Rgb(0, 0, 0));
}
