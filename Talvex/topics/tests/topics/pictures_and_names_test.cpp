// A topic tree as an application's documentation holds it: an embedded logo, a
// picture of the test's own, and topics whose names are not plain ASCII.
#include "TopicTree.h"

#include <Talvex/topics/TopicGatherer.h>

#include <framework/core/FileSystem.h>
#include <framework/draw/Png.h>
#include <testing/BuildPaths.h>
#include <testing/QtfPicture.h>

#include <gtest/gtest.h>

using namespace talvex;
using namespace topictest;
using fw::LoadFile;
using fw::RGBA;
using fw::testing::NearColour;

namespace {

const String kChineseTopic = "\xe9\x97\x9c\xe6\x96\xbc us$zh-tw"; // "About us" with a blank

struct PictureDocs : ::testing::Test {
	TempFolder dir;
	String r = dir.Folder("R");
	String out = dir / "out";
	// 2000 x 1000 dots at the top left corner, then the logo example with a margin.
	String about = WriteTopic(r, "App", "srcdoc", "About$en-us", "About",
	                          "[s0; " + fw::testing::QtfImageObject(fw::testing::RedBluePicture(40, 20), fw::Size(2000, 1000)) +
	                              "&]\n[s0;l96; \n@@image:19&13\n" + fw::testing::QtfImageExamplePayload() + "\n&]\n" +
	                              Para(Link("topic://App/srcdoc/" + kChineseTopic, "in Chinese")));
	String chinese = WriteTopic(r, "App", "srcdoc", kChineseTopic, "About", Para("\xe4\xbd\xa0\xe5\xa5\xbd"));

	TopicGatherer Gather()
	{
		TopicGatherer g;
		g.rootFolders = {r};
		EXPECT_TRUE(g.LoadTopics(about));
		return g;
	}
};

} // namespace

TEST_F(PictureDocs, HtmlPagesShowThePicturesBesideThem)
{
	TopicGatherer g = Gather();
	ASSERT_EQ(g.topics.GetCount(), 2);
	ASSERT_TRUE(g.ExportHtml(out.c_str()));
	const String index = LoadFile(out + "/index.html");
	const std::vector<String> sources = AttributeValues(index, "src");
	ASSERT_EQ(sources, (std::vector<String>{"index_1.png", "index_2.png"})) << index;
	EXPECT_NE(index.find("<img src=\"index_1.png\" width=\"400\" height=\"200\""), String::npos) << index;
	const fw::Image picture = fw::DecodePng(LoadFile(out + "/index_1.png"));
	ASSERT_EQ(picture.GetSize(), fw::Size(400, 200));
	EXPECT_TRUE(NearColour(picture.Pixel(100, 100), RGBA{255, 0, 0, 255}));
	EXPECT_TRUE(NearColour(picture.Pixel(300, 100), RGBA{0, 0, 255, 255}));
	EXPECT_FALSE(fw::DecodePng(LoadFile(out + "/index_2.png")).IsEmpty());

	// The link to the topic with a Chinese name and a blank is a URI that names its page.
	const String page = "srcdoc$App$" + kChineseTopic + ".html";
	ASSERT_TRUE(fw::FileExists(out + "/" + page));
	const std::vector<String> hrefs = AttributeValues(index, "href");
	EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), "srcdoc$App$%E9%97%9C%E6%96%BC%20us$zh-tw.html"), hrefs.end())
		<< index;
	for(const String& file : {String("index.html"), page}) {
		SCOPED_TRACE(file);
		const ToolResult tidy = RunTool({"/usr/bin/tidy", "-errors", "-quiet", out + "/" + file});
		EXPECT_EQ(tidy.errors.find("URI"), String::npos) << tidy.errors;
		EXPECT_EQ(TidyErrors(out + "/" + file), "");
	}
	if(ChromiumExists()) {
		const String shots = fw::testing::BuildPath("topics-html");
		fw::RealizePath(shots + "/");
		Chromium({"--screenshot=" + shots + "/pictures.png", "--window-size=900,500"}, "file://" + out + "/index.html");
		// The browser follows the encoded link to the page on disk.
		const auto dom = Chromium({"--dump-dom"}, "file://" + out + "/srcdoc$App$%E9%97%9C%E6%96%BC%20us$zh-tw.html");
		EXPECT_NE(dom.output.find("\xe4\xbd\xa0\xe5\xa5\xbd"), String::npos);
	}
}

TEST_F(PictureDocs, PdfDrawsThePictureIntoItsRectangle)
{
	TopicGatherer g = Gather();
	const String pdf = fw::testing::BuildPath("topics-pictures.pdf"), png = fw::testing::BuildPath("topics-pictures");
	fw::FileDelete(png + ".png");
	ASSERT_TRUE(g.ExportPdf(pdf.c_str()));
	// At 60 pixels per inch a dot is a tenth of a pixel: the picture covers 200 x 100.
	const ToolResult ppm = RunTool({"/usr/bin/pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, png});
	ASSERT_EQ(ppm.exitCode, 0) << ppm.errors;
	const fw::Image page = fw::DecodePng(LoadFile(png + ".png"));
	ASSERT_EQ(page.GetSize(), fw::Size(510, 660));
	EXPECT_TRUE(NearColour(page.Pixel(50, 50), RGBA{255, 0, 0, 255}));
	EXPECT_TRUE(NearColour(page.Pixel(150, 50), RGBA{0, 0, 255, 255}));
	EXPECT_TRUE(NearColour(page.Pixel(300, 50), RGBA{255, 255, 255, 255}));
}
