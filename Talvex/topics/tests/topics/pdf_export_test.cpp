/*
 * Exercises ExportPdf on gathered topic sets and checks the results with the poppler tools
 * pdftotext, pdfinfo and pdftoppm. Each distinct topic text is printed once, in gathered order,
 * starting on a new letter-size page. Topics whose text repeats an earlier one are skipped, but
 * the progress callback still counts them. A cancelled export leaves any existing file as it was.
 */
#include "TopicTree.h"
#include <testing/BuildPaths.h>

#include <Talvex/topics/PdfExport.h>
#include <Talvex/topics/TopicGatherer.h>

#include <framework/core/FileSystem.h>
#include <framework/draw/PdfDraw.h>

#include <gtest/gtest.h>

using namespace talvex;
using namespace topictest;
using fw::LoadFile;

namespace {

// The text of each page of a PDF file, by pdftotext (pages end in a form feed).
std::vector<String> PageTexts(const String& pdf)
{
	// -layout keeps the page layout, and "-" sends the text to standard output. Each page ends
	// with a form feed, so text after the last one is not a page and is dropped.
	const auto r = RunTool({"/usr/bin/pdftotext", "-layout", pdf, "-"});
	EXPECT_EQ(r.exitCode, 0) << r.errors;
	std::vector<String> pages;
	size_t start = 0;
	for(size_t ff; (ff = r.output.find('\f', start)) != String::npos; start = ff + 1)
		pages.push_back(r.output.substr(start, ff - start));
	return pages;
}

// The search resumes one character after each match, so overlapping occurrences are counted too.
int Count(const String& text, const String& part)
{
	int n = 0;
	for(size_t at = text.find(part); at != String::npos; at = text.find(part, at + 1))
		n++;
	return n;
}

// Adds topics in the given order, setting only their text.
TopicGatherer Topics(const std::vector<std::pair<String, String>>& linkAndText)
{
	TopicGatherer g;
	for(const auto& [link, text] : linkAndText)
		g.AddTopic(link).text = text;
	return g;
}

} // namespace

TEST(PdfExport, PrintsEachDistinctTopicOnceInOrderFromANewPage)
{
	TempFolder dir;
	const String r = dir.Folder("R");
	String long_;
	for(int i = 0; i < 120; i++)
		long_ += Para("Second topic line " + std::to_string(i));
	const String main = WriteTopic(r, "P", "g", "Main", "Main",
	                               Para("FirstTopicMarker " + Link("topic://P/g/B", "b") + " " +
	                                    Link("topic://P/g/C", "c") + " " + Link("P/g/B", "b again")));
	WriteTopic(r, "P", "g", "B", "B", LabelledPara("x", "SecondTopicMarker") + long_);
	WriteTopic(r, "P", "g", "C", "C", Para("ThirdTopicMarker"));
	TopicGatherer g;
	g.rootFolders = {r};
	ASSERT_TRUE(g.LoadTopics(main));
	ASSERT_EQ(g.topics.GetCount(), 4); // B is there twice, under two link texts

	const String pdf = dir / "out.pdf";
	ASSERT_TRUE(g.ExportPdf(pdf.c_str()));
	const std::vector<String> pages = PageTexts(pdf);
	const auto info = RunTool({"/usr/bin/pdfinfo", "-f", "1", "-l", "100", pdf});
	ASSERT_EQ(info.exitCode, 0) << info.errors;
	// Every page must be US letter, 612 by 792 points.
	EXPECT_EQ(Count(info.output, " size:  612 x 792 pts (letter)"), int(pages.size())) << info.output;
	ASSERT_GE(pages.size(), 4u); // Main, B on two pages at least, C
	String all;
	for(const String& p : pages)
		all += p;
	// Each marker appearing exactly once shows that B's duplicate was skipped and its 120 lines
	// were not repeated.
	for(const char* marker : {"FirstTopicMarker", "SecondTopicMarker", "ThirdTopicMarker", "Second topic line 119"})
		EXPECT_EQ(Count(all, marker), 1) << marker;
	EXPECT_NE(pages.front().find("FirstTopicMarker"), String::npos);
	EXPECT_EQ(pages.front().find("SecondTopicMarker"), String::npos); // B starts a page of its own
	EXPECT_NE(pages[1].find("SecondTopicMarker"), String::npos);
	EXPECT_NE(pages.back().find("ThirdTopicMarker"), String::npos);
	EXPECT_EQ(pages.back().find("Second topic line"), String::npos); // so does C
	EXPECT_LT(all.find("Second topic line 119"), all.find("ThirdTopicMarker"));

	const String shots = fw::testing::BuildPath("topics-pdf");
	fw::RealizePath(shots + "/");
	RunTool({"/usr/bin/pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "2", pdf, shots + "/page"});
}

TEST(PdfExport, DuplicateTextsAreSkippedButProgressCountsThem)
{
	TempFolder dir;
	TopicGatherer g = Topics({{"A", "[s0; AlphaText]"}, {"B", "[s0; BetaText]"}, {"A2", "[s0; AlphaText]"}});
	g.AddTopic("T").title = "other title";
	// The topic at index 3 repeats B's text under a different title; only the text decides what
	// counts as a duplicate.
	g.TopicAt(3).text = "[s0; BetaText]"; // titles play no part
	std::vector<std::pair<int, int>> calls;
	const String pdf = dir / "dup.pdf";
	ASSERT_TRUE(g.ExportPdf(pdf.c_str(), [&](int i, int n) { calls.emplace_back(i, n); return false; }));
	// All four topics are reported, although only two distinct texts are printed.
	EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
	const std::vector<String> pages = PageTexts(pdf);
	ASSERT_EQ(pages.size(), 2u);
	EXPECT_NE(pages[0].find("AlphaText"), String::npos);
	EXPECT_NE(pages[1].find("BetaText"), String::npos);
}

TEST(PdfExport, EmptyTextsPrintOneEmptyPageOnce)
{
	TempFolder dir;
	TopicGatherer g = Topics({{"A", "[s0; AlphaText]"}, {"E", ""}, {"E2", ""}, {"B", "[s0; BetaText]"}});
	const String pdf = dir / "empty.pdf";
	ASSERT_TRUE(g.ExportPdf(pdf.c_str()));
	const std::vector<String> pages = PageTexts(pdf);
	ASSERT_EQ(pages.size(), 3u);
	// The first empty text gives a blank page; the second empty text is a duplicate and adds none.
	EXPECT_EQ(pages[1].find_first_not_of(" \n"), String::npos);
	EXPECT_NE(pages[2].find("BetaText"), String::npos);
}

TEST(PdfExport, CancellingWritesNothing)
{
	TempFolder dir;
	TopicGatherer g = Topics({{"A", "[s0; AlphaText]"}, {"B", "[s0; BetaText]"}});
	const String pdf = dir / "out.pdf";
	EXPECT_FALSE(g.ExportPdf(pdf.c_str(), [](int, int) { return true; }));
	EXPECT_FALSE(fw::FileExists(pdf));
	fw::SaveFile(pdf, "existing");
	// Cancelling at page 2 leaves the existing file as it was.
	EXPECT_FALSE(g.ExportPdf(pdf.c_str(), [](int i, int) { return i == 2; }));
	EXPECT_EQ(LoadFile(pdf), "existing");
}

TEST(PdfExport, EmptySetWritesAnEmptyDocument)
{
	TempFolder dir;
	TopicGatherer g;
	const String pdf = dir / "none.pdf";
	ASSERT_TRUE(g.ExportPdf(pdf.c_str()));
	EXPECT_EQ(RunTool({"/usr/bin/pdfinfo", pdf}).exitCode, 0);
	// A file that cannot be written is not reported.
	EXPECT_TRUE(g.ExportPdf((dir / "no/such/folder/x.pdf").c_str()));
}

TEST(PdfExport, QtfToPdfPagePrintsIntoAnyTarget)
{
	// 5100 by 6600 dots is letter size at 600 dots per inch.
	fw::PdfDraw pdf(5100, 6600);
	QtfToPdfPage(pdf, "[s0; One&][P Two]");
	QtfToPdfPage(pdf, "[s0; Three]");
	// The first call gives two pages, because its second paragraph starts a new page; the second
	// call adds one more.
	EXPECT_EQ(pdf.GetPageCount(), 3);
}
