// Pictures embedded in QTF: the payload packing, the "image" format, and what a
// payload that does not decode leaves behind.
#include "outside_tools.h"

#include <framework/core/FileSystem.h>
#include <framework/draw/PdfDraw.h>
#include <framework/draw/Png.h>
#include <framework/richtext/EncodeHtml.h>
#include <framework/richtext/ParseQtf.h>
#include <framework/richtext/Print.h>
#include <framework/richtext/QtfImage.h>
#include <testing/QtfPicture.h>

#include <gtest/gtest.h>

using namespace fw;
using fw::testing::NearColour;
using fw::testing::PackQtfPayload;
using fw::testing::QtfImageData;
using fw::testing::QtfImageObject;
using fw::testing::RedBluePicture;

namespace {

// 3 x 2 pixels: opaque red, green, blue; white at half alpha, transparent, opaque black.
const String kExample = fw::testing::QtfImageExamplePayload();
const RGBA kExamplePixels[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}, {0, 0, 0, 0}, {0, 0, 0, 255}};

RichObject FirstObject(const RichText& text)
{
	return text.GetPara(0).part.at(0).object;
}

} // namespace

TEST(QtfImage, ReadsTheExampleAsATopicHoldsIt)
{
	// Wrapped inside the payload as the files do, and text after it.
	const String qtf = "[s0;l96; \n@@image:19&13" + kExample.substr(0, 20) + "\r\n" + kExample.substr(20) + "&]after";
	const RichText text = ParseQTF(qtf);
	const RichObject o = FirstObject(text);
	EXPECT_EQ(o.GetTypeName(), "image");
	EXPECT_EQ(o.GetSize(), Size(19, 13));
	EXPECT_EQ(o.GetPixelSize(), Size(3, 2));
	EXPECT_EQ(o.GetData(), kExample);
	EXPECT_TRUE(o.CanPaint());
	EXPECT_EQ(text.GetPara(1).GetText(), "after");

	const Image image = DecodeQtfImage(kExample);
	ASSERT_EQ(image.GetSize(), Size(3, 2));
	for(int i = 0; i < 6; i++)
		EXPECT_EQ(image.Pixel(i % 3, i / 3), kExamplePixels[i]) << "pixel " << i;
}

TEST(QtfImage, PicturesOfEverySizeRoundTrip)
{
	// Sizes whose data end at every place of the last group of seven.
	for(Size sz : {Size(1, 1), Size(2, 1), Size(7, 3), Size(37, 23), Size(300, 2)}) {
		SCOPED_TRACE(std::to_string(sz.cx) + "x" + std::to_string(sz.cy));
		ImageBuffer b(sz);
		for(int y = 0; y < sz.cy; y++)
			for(int x = 0; x < sz.cx; x++)
				b[y][x] = (x + y) % 5 == 0 ? RGBA{0, 0, 0, 0} : RGBA{byte(x * 7), byte(y * 11), byte(x ^ y), 255};
		const Image original(std::move(b));
		const RichObject o = FirstObject(ParseQTF(QtfImageObject(original, Size(sz.cx * 6, sz.cy * 6))));
		EXPECT_EQ(o.GetPixelSize(), sz);
		EXPECT_EQ(DecodeQtfImage(o.GetData()), original);
	}
}

TEST(QtfImage, PayloadsThatDoNotDecodeStayEmptyBoxes)
{
	const String data = QtfImageData(RedBluePicture(4, 2));
	auto withByte = [&](size_t at, char c) {
		String d = data;
		d[at] = c;
		return PackQtfPayload(d);
	};
	struct Row {
		const char* why;
		String payload;
	};
	const Row rows[] = {
		{"empty", ""},
		{"another format byte", withByte(0, 5)},
		{"a width that does not match the stream", withByte(1, 5)},
		{"a height that does not match the stream", withByte(3, 1)},
		{"zero width", withByte(1, 0)},
		{"a broken stream", withByte(15, char(0xFF))},
		{"bytes after the stream", PackQtfPayload(data + "x")},
		{"a group with no data byte at the end", PackQtfPayload(data) + "\x80"},
		{"a header only", PackQtfPayload(data.substr(0, 13))},
		{"more pixels than a topic needs, however small the stream",
	     PackQtfPayload(String("\x04\xff\xff\xff\xff", 5) + String(8, '\0') + data.substr(13))},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.why);
		EXPECT_TRUE(DecodeQtfImage(row.payload).IsEmpty());
		const RichObject o = FirstObject(ParseQTF("@@image:40&20" + row.payload + "&"));
		EXPECT_FALSE(o.CanPaint());
		EXPECT_EQ(o.GetSize(), Size(40, 20));
		EXPECT_EQ(o.GetData(), row.payload);
	}
	// Every strict prefix of a valid payload is refused.
	for(size_t n = 0; n < kExample.size(); n++)
		EXPECT_TRUE(DecodeQtfImage(kExample.substr(0, n)).IsEmpty()) << n;
	// Only "image" objects are decoded.
	EXPECT_FALSE(FirstObject(ParseQTF("@@png:19&13" + kExample)).CanPaint());
}

TEST(QtfImage, HtmlShowsThePictureAtTheObjectsSize)
{
	const String folder = outside_tools::OutputFolder("html-pictures");
	for(const char* f : {"page_1.png", "page_2.png", "page_3.png"})
		FileDelete(folder + "/" + f);
	const String picture = QtfImageObject(RedBluePicture(40, 20), Size(2000, 1000));
	// The same picture twice shares one file; the example has one of its own.
	const String qtf = "[s0; " + picture + " and " + picture + "&]" + "[s0; @@image:19&13" + kExample + "&]";
	Index<String> css;
	const String body = EncodeHtml(ParseQTF(qtf), css, {}, {}, folder, "page.html", Zoom(8, 40), {}, 40);
	EXPECT_NE(body.find("<img src=\"page_1.png\" width=\"400\" height=\"200\" alt=\"\"> and <img src=\"page_1.png\""),
	          String::npos)
		<< body;
	EXPECT_NE(body.find("<img src=\"page_2.png\""), String::npos) << body;
	EXPECT_FALSE(FileExists(folder + "/page_3.png"));
	const Image png = DecodePng(LoadFile(folder + "/page_1.png"));
	ASSERT_EQ(png.GetSize(), Size(400, 200));
	EXPECT_TRUE(NearColour(png.Pixel(100, 100), RGBA{255, 0, 0, 255}));
	EXPECT_TRUE(NearColour(png.Pixel(300, 100), RGBA{0, 0, 255, 255}));
}

TEST(QtfImage, PrintDrawsThePictureIntoItsRectangle)
{
	const String folder = outside_tools::OutputFolder("print-pictures");
	const String pdf = folder + "/picture.pdf", png = folder + "/picture";
	FileDelete(png + ".png");
	PdfDraw w(5100, 6600);
	// 2500 x 1250 dots at the page's top left corner.
	Print(w, ParseQTF("[s0; " + QtfImageObject(RedBluePicture(40, 20), Size(2500, 1250)) + "&]"), Rect(0, 0, 3968, 6074));
	ASSERT_TRUE(SaveFile(pdf, w.Finish()));
	// At 60 pixels per inch a dot is a tenth of a pixel: the picture covers 250 x 125.
	auto ppm = outside_tools::Run({"pdftoppm", "-png", "-r", "60", "-singlefile", pdf, png});
	ASSERT_EQ(ppm.exitCode, 0) << ppm.out;
	const Image page = DecodePng(LoadFile(png + ".png"));
	ASSERT_EQ(page.GetSize(), Size(510, 660));
	EXPECT_TRUE(NearColour(page.Pixel(60, 60), RGBA{255, 0, 0, 255}));
	EXPECT_TRUE(NearColour(page.Pixel(190, 60), RGBA{0, 0, 255, 255}));
	EXPECT_TRUE(NearColour(page.Pixel(400, 60), RGBA{255, 255, 255, 255}));
	EXPECT_TRUE(NearColour(page.Pixel(60, 200), RGBA{255, 255, 255, 255}));
}

// A picture's transparent and translucent pixels stay so in the file the HTML shows, so
// that the colour of the cell around it shows through them as on paper.
TEST(QtfImage, HtmlPicturesKeepTheirAlphaOverTheCellColour)
{
	const String folder = outside_tools::OutputFolder("html-alpha");
	const String file = folder + "/alpha.html", shot = folder + "/alpha.png", picture = folder + "/alpha_1.png";
	for(const String& f : {file, shot, picture})
		FileDelete(f);
	// Opaque red, black at half alpha, transparent: 40 x 20 pixels shown as 200 x 100.
	ImageBuffer b(40, 20);
	for(int y = 0; y < 20; y++)
		for(int x = 0; x < 40; x++)
			b[y][x] = x < 20 ? RGBA{255, 0, 0, 255} : x < 30 ? RGBA{0, 0, 0, 128}
			                                                 : RGBA{0, 0, 0, 0};
	const String qtf = "{{1@(0.0.255) " + QtfImageObject(Image(std::move(b)), Size(1000, 500)) + "}}";
	Index<String> css;
	const String body = EncodeHtml(ParseQTF(qtf), css, {}, {}, folder, "alpha.html", Zoom(8, 40), {}, 40);
	ASSERT_NE(body.find("<img src=\"alpha_1.png\" width=\"200\" height=\"100\""), String::npos) << body;

	const String png = LoadFile(picture);
	ASSERT_GT(png.size(), 26u);
	const int colourType = png[25]; // in IHDR: 6 is RGBA, 3 a palette (alpha in tRNS)
	EXPECT_TRUE(colourType == 6 || (colourType == 3 && png.find("tRNS") != String::npos)) << colourType;
	const Image image = DecodePng(png);
	ASSERT_EQ(image.GetSize(), Size(200, 100));
	EXPECT_EQ(image.Pixel(50, 50), (RGBA{255, 0, 0, 255}));
	EXPECT_NEAR(image.Pixel(125, 50).a, 128, 2);
	EXPECT_EQ(image.Pixel(180, 50).a, 0);

	ASSERT_TRUE(SaveFile(file, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>"
	                           "<title>alpha</title><style type=\"text/css\">\n" +
	                               AsCss(css) + "</style></head>\n<body>\n" + body + "</body></html>\n"));
	outside_tools::Chromium(file, {"--screenshot=" + shot, "--window-size=400,300", "--hide-scrollbars"});
	const Image page = DecodePng(LoadFile(shot));
	ASSERT_FALSE(page.IsEmpty()) << "no screenshot";
	// The picture's place: the top left of its red part.
	int left = -1, top = -1;
	for(int y = 0; y < page.GetHeight() && top < 0; y++)
		for(int x = 0; x < page.GetWidth() && top < 0; x++)
			if(page.Pixel(x, y) == (RGBA{255, 0, 0, 255}))
				left = x, top = y;
	ASSERT_GE(top, 0) << "no picture in the screenshot";
	EXPECT_TRUE(NearColour(page.Pixel(left + 180, top + 50), RGBA{0, 0, 255, 255}));
	EXPECT_TRUE(NearColour(page.Pixel(left + 125, top + 50), RGBA{0, 0, 128, 255}));
	EXPECT_TRUE(NearColour(page.Pixel(left + 50, top + 50), RGBA{255, 0, 0, 255}));
}
