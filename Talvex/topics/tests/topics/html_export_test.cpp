/*
 * Exercises the HTML export of a gathered topic set. The Docs fixture writes four topics under one
 * root folder, and Gather loads them by following links from Main. ExportHtml first fills linkMap
 * and anchorMap, then writes one page per topic: index.html for the root topic and
 * group$package$name.html for the others. The output folder is emptied before pages are written,
 * and the export refuses folders that resolve to the file system root, to the exported topics, or
 * to something that is not a folder. A progress callback can cancel between pages.
 */
#include "TopicTree.h"
#include <testing/BuildPaths.h>

#include <Talvex/topics/TopicGatherer.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/Path.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace talvex;
using namespace topictest;
using fw::LoadFile;

namespace {

// Lists the entries directly in folder, without recursion, in the order FindFile yields them.
// Tests compare whole vectors, so that order is part of what they check.
std::vector<String> Listing(const String& folder)
{
	std::vector<String> names;
	for(fw::FindFile f(folder + "/*"); f; f.Next())
		names.push_back(f.GetName());
	return names;
}

// A documentation set: Main links to A, to a class label in String, to a label in A
// and to a label of its own; String links to the label in A too, and to the web.
// Hidden is never reached.
struct Docs : ::testing::Test {
	// Members initialise in declaration order, so the temporary folder exists before the topics
	// below are written into it.
	TempFolder dir;
	String r = dir.Folder("R");
	String out = dir / "out";
	// Main's title, Overview, appears in the index page title checked in PageFrameTitleAndStyles.
	String main = WriteTopic(r, "Core", "src", "Main", "Overview",
	                         Para("Main text " + Link("topic://Core/src/A", "see A") + ", " +
	                              Link(":Upp::String", "the String class") + ", " +
	                              Link("Upp::String::class", "by label") + ", " +
	                              Link("topic://Core/src/A#Upp::A::f", "A's f") + ", " +
	                              Link("topic://Core/src/Main#Top", "the top")) +
	                             LabelledPara("Top", "top of main"));
	// The title holds & and < > so that the escaping of page titles can be checked.
	String a = WriteTopic(r, "Core", "src", "A", "A & <B>",
	                      Para("Topic A text") + LabelledPara("Upp::A::f", "function f") +
	                          Para(Link("topic://Core/src/String", "String")));
	String str = WriteTopic(r, "Core", "src", "String", "",
	                        LabelledPara(":Upp::String::class", "class String") +
	                            Para(Link("topic://Core/src/A#Upp::A::f", "f in A") + " " +
	                                 Link("http://example.com/", "web") + " " + Link(":Hidden", "hidden")));
	// Hidden is never gathered, because String's link to it names a label that no topic defines.
	// Its label Unreached still enters linkMap, because labels are read from every topic in the
	// root folders.
	String hidden = WriteTopic(r, "Core", "src", "Hidden", "", LabelledPara("Unreached", "never gathered"));

	// Gathers into a fresh gatherer each time; docTitle is the text that follows " :: " in each
	// page title.
	TopicGatherer Gather()
	{
		TopicGatherer g;
		g.rootFolders = {r};
		g.docTitle = "Reference";
		EXPECT_TRUE(g.LoadTopics(main));
		return g;
	}
};

} // namespace

TEST_F(Docs, WritesOnePagePerTopicUnderItsName)
{
	TopicGatherer g = Gather();
	// A link to a label gathers the label's topic: each topic is there once.
	ASSERT_EQ(g.topics.GetKeys().GetKeys(),
	          (std::vector<String>{"topic://Core/src/Main", "topic://Core/src/A", "topic://Core/src/String"}));
	EXPECT_TRUE(g.ExportHtml(out.c_str()));
	EXPECT_EQ(Listing(out), (std::vector<String>{"index.html", "src$Core$A.html", "src$Core$String.html"}));
	EXPECT_NE(LoadFile(out + "/index.html").find("Main text"), String::npos);
	EXPECT_NE(LoadFile(out + "/src$Core$A.html").find("Topic A text"), String::npos);
}

TEST_F(Docs, LinkMapsLeadToPagesAndAnchors)
{
	TopicGatherer g = Gather();
	g.ExportHtml(out.c_str());
	std::vector<std::pair<String, String>> links;
	// Copies the map entries in index order, so the comparison also checks the order in which the
	// map was filled.
	for(int i = 0; i < g.linkMap.GetCount(); i++)
		links.emplace_back(g.linkMap.GetKey(i), g.linkMap[i]);
	const std::vector<std::pair<String, String>> expected = {
		{"topic://Core/src/Main", "index.html"},
		{"topic://Core/src/A", "src$Core$A.html"},
		{"topic://Core/src/String", "src$Core$String.html"},
		// then the labels in scan order: A, Hidden, Main, String, each also through
		// the link of its topic when that was gathered
		{"Upp::A::f", "src$Core$A.html#Upp..A..f"},
		{"topic://Core/src/A#Upp::A::f", "src$Core$A.html#Upp..A..f"},
		{"Unreached", "#Unreached"}, // a topic that was not gathered has no page
		{"Top", "index.html#Top"},
		{"topic://Core/src/Main#Top", "index.html#Top"},
		{":Upp::String::class", "src$Core$String.html#.Upp..String..class"},
		{":Upp::String", "src$Core$String.html#.Upp..String..class"},
		{"topic://Core/src/String#:Upp::String::class", "src$Core$String.html#.Upp..String..class"},
	};
	EXPECT_EQ(links, expected);
	// A label's anchor replaces each ':' with '.'; for example, ":Upp::String::class" becomes
	// ".Upp..String..class".
	EXPECT_EQ(g.anchorMap.Get(":Upp::String::class"), ".Upp..String..class");
	EXPECT_EQ(g.anchorMap.Get("Unreached"), "Unreached");
}

// Checks that every link to a page in the output names a file that exists there and, where it has
// a fragment, an anchor in that file.
TEST_F(Docs, LinksBetweenPagesResolve)
{
	TopicGatherer g = Gather();
	g.ExportHtml(out.c_str());
	int internal = 0;
	for(const String& page : Listing(out)) {
		SCOPED_TRACE(page);
		const String html = LoadFile(out + "/" + page);
		for(const String& href : AttributeValues(html, "href")) {
			SCOPED_TRACE(href);
			const size_t hash = href.find('#');
			const String file = hash == String::npos ? href : href.substr(0, hash);
			// A file part that does not end in .html is a web link or names no page, so it is
			// skipped. An empty file part is a fragment-only link into the same page.
			if(!file.empty() && !(file.size() > 5 && file.compare(file.size() - 5, 5, ".html") == 0))
				continue; // the web, or a link that names no gathered topic
			internal++;
			const String target = file.empty() ? page : file;
			ASSERT_TRUE(fw::FileExists(out + "/" + target));
			if(hash != String::npos) {
				const String anchor = href.substr(hash + 1);
				// An anchor counts whether the target declares it with name= or with id=.
				std::vector<String> names = AttributeValues(LoadFile(out + "/" + target), "name"),
									ids = AttributeValues(LoadFile(out + "/" + target), "id");
				names.insert(names.end(), ids.begin(), ids.end());
				EXPECT_NE(std::find(names.begin(), names.end(), anchor), names.end()) << "no anchor " << anchor;
			}
		}
	}
	// Main alone holds five links into the set, so fewer than five internal links means some were
	// dropped.
	EXPECT_GE(internal, 5);
}

TEST_F(Docs, LinksToLabelsGoToTheirAnchors)
{
	TopicGatherer g = Gather();
	ASSERT_TRUE(g.ExportHtml(out.c_str()));
	const std::vector<String> fromMain = AttributeValues(LoadFile(out + "/index.html"), "href");
	// Each of these hrefs is one of Main's label links, resolved through linkMap to a page and its
	// anchor.
	for(const char* href : {"src$Core$A.html#Upp..A..f", "index.html#Top", "src$Core$String.html#.Upp..String..class"})
		EXPECT_NE(std::find(fromMain.begin(), fromMain.end(), href), fromMain.end()) << href;
	const std::vector<String> fromString = AttributeValues(LoadFile(out + "/src$Core$String.html"), "href");
	EXPECT_NE(std::find(fromString.begin(), fromString.end(), "src$Core$A.html#Upp..A..f"), fromString.end());
	// The root topic's own label leads to index.html, the one page of the root topic.
	EXPECT_FALSE(fw::FileExists(out + "/src$Core$Main.html"));
}

TEST_F(Docs, PagesAreValidHtml401AndRenderInABrowser)
{
	TopicGatherer g = Gather();
	g.ExportHtml(out.c_str());
	const String shots = fw::testing::BuildPath("topics-html");
	fw::RealizePath(shots + "/");
	for(const String& page : Listing(out)) {
		SCOPED_TRACE(page);
		// TidyErrors returns an empty string when tidy reports no errors for the page.
		EXPECT_EQ(TidyErrors(out + "/" + page), "");
		// The browser checks are skipped on machines without Chromium; the tidy check above still
		// runs.
		if(!ChromiumExists())
			continue;
		// One browser run gives both the DOM and the screenshot, which stays in the build folder.
		const auto dom = Chromium({"--dump-dom", "--screenshot=" + shots + "/" + page + ".png", "--window-size=900,500"},
		                          "file://" + out + "/" + page);
		ASSERT_EQ(dom.exitCode, 0) << dom.errors;
		const String html = LoadFile(out + "/" + page);
		// Only texts that occur in this page's HTML are looked for in the rendered DOM.
		for(const char* text : {"Main text", "Topic A text", "class String"}) {
			if(html.find(text) != String::npos) {
				EXPECT_NE(dom.output.find(text), String::npos) << text;
			}
		}
	}
}

TEST_F(Docs, PageFrameTitleAndStyles)
{
	TopicGatherer g = Gather();
	g.ExportHtml(out.c_str());
	const String index = LoadFile(out + "/index.html");
	// rfind with position 0 matches only at the start, so this requires the page to begin with the
	// doctype.
	EXPECT_EQ(index.rfind("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<HTML>", 0), 0u);
	EXPECT_NE(index.find("<TITLE>Overview :: Reference</TITLE>"), String::npos);
	EXPECT_NE(index.find("<BODY BGCOLOR=\"#D2D9D2\" ALINK=\"#800000\" LINK=\"#000000\" VLINK=\"#000080\">"), String::npos);
	EXPECT_NE(index.find("<META NAME=\"keywords\" CONTENT=\"\"><META name=\"robots\" content=\"index,follow\">"),
	          String::npos);
	EXPECT_NE(index.find("a.l1         { text-decoration:none; font-size: 8pt; font-family: sans-serif; "
	                     "font-weight: normal; }\na.l1:link    { color:#000000; }\n"),
	          String::npos);
	EXPECT_NE(index.find("a.l2:active  { color:#BC0024; }\n"), String::npos);
	// The whole opening of the page frame must appear verbatim: the body, an empty spacer table
	// and the white bordered box that holds the topic.
	const String frame =
		"<BODY BGCOLOR=\"#D2D9D2\" ALINK=\"#800000\" LINK=\"#000000\" VLINK=\"#000080\">"
		"<TABLE BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\" WIDTH=\"100%\"><TR><TD COLSPAN=\"3\"></TD></TR></TABLE>"
		"<TABLE BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\" WIDTH=\"100%\">"
		"<TR><TD COLSPAN=\"3\" BGCOLOR=\"#D2D9D2\" HEIGHT=\"6\"></TD></TR>"
		"<TR><TD VALIGN=\"TOP\" WIDTH=\"100%\" BGCOLOR=\"#D2D9D2\">"
		"<TABLE BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\" BGCOLOR=\"#FFFFFF\" WIDTH=\"100%\" "
		"style=\"border-style: solid; border-width: 1px; border-color: #6E89AE;padding: 10px;;\"><TR><TD>";
	EXPECT_NE(index.find(frame), String::npos);
	EXPECT_NE(index.find("</TD></TR></TABLE></TD></TR></TABLE></BODY>\n</HTML>"), String::npos);
	// The title is escaped.
	EXPECT_NE(LoadFile(out + "/src$Core$A.html").find("<TITLE>A &amp; &lt;B&gt; :: Reference</TITLE>"), String::npos);
}

// Titles are "topic :: set". An empty topic title, or one equal to the set title, gives the set
// title alone, and an empty set title still keeps the separator.
TEST(HtmlExport, PageTitles)
{
	struct Row {
		const char* topic;
		const char* set;
		const char* title;
	};
	const Row rows[] = {
		{"String", "Reference", "String :: Reference"},
		{"", "Reference", "Reference"},
		{"Reference", "Reference", "Reference"},
		{"", "", ""},
		{"String", "", "String :: "},
	};
	TempFolder dir;
	for(const Row& row : rows) {
		SCOPED_TRACE(row.topic + String("|") + row.set);
		TopicGatherer g;
		g.docTitle = row.set;
		g.AddTopic("topic://P/g/T") = fw::Topic{row.topic, "[s0; x]", "", ""};
		// ExportTopicPage takes its file name from linkMap, so the entry is added by hand when
		// ExportHtml does not run.
		g.linkMap.Add("topic://P/g/T", "page.html");
		// Writes only the page of the topic at index 0 into the given folder.
		g.ExportTopicPage(0, dir.Path(), "");
		EXPECT_NE(LoadFile(dir / "page.html").find("<TITLE>" + String(row.title) + "</TITLE>"), String::npos);
	}
}

TEST(HtmlExport, EscapeMapReachesTheEncoder)
{
	TempFolder dir;
	TopicGatherer g;
	// Each key of escapeMap found in the topic text is replaced by its value in the page.
	g.escapeMap.Add("$VERSION", "1.2.3");
	g.AddTopic("topic://P/g/T").text = "[s0; Version `$VERSION here]";
	// Without LoadTopics the root link must be set by hand; its topic becomes index.html.
	g.rootLink = "topic://P/g/T";
	ASSERT_TRUE(g.ExportHtml((dir / "out").c_str()));
	const String page = LoadFile(dir / "out/index.html");
	EXPECT_NE(page.find("Version 1.2.3 here"), String::npos) << page;
}

TEST(HtmlExport, BorderedBox)
{
	// The colour 1,2,3 is written as #010203, while the border colour string is used as given,
	// after a '#'.
	EXPECT_EQ(BorderedBox(fw::Htmls("x"), "123456", fw::Color(1, 2, 3)).ToString(),
	          "<TABLE BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\" BGCOLOR=\"#010203\" WIDTH=\"100%\" "
	          "style=\"border-style: solid; border-width: 1px; border-color: #123456;\"><TR><TD>x</TD></TR></TABLE>");
}

TEST_F(Docs, ReplacesTheFolderAndWritesTheSameTwice)
{
	// Files and subfolders left from earlier runs must be gone after the export.
	dir.Write("out/old.txt", "earlier content");
	dir.Write("out/sub/deep.txt", "earlier content");
	TopicGatherer g = Gather();
	ASSERT_TRUE(g.ExportHtml(out.c_str()));
	const String first = LoadFile(out + "/src$Core$A.html");
	EXPECT_EQ(Listing(out).size(), 3u);
	// With a trailing slash the same folder is replaced, and the output is byte for byte the same
	// as the first run.
	ASSERT_TRUE(g.ExportHtml((out + "/").c_str()));
	EXPECT_EQ(Listing(out).size(), 3u);
	EXPECT_EQ(LoadFile(out + "/src$Core$A.html"), first);
}

TEST_F(Docs, SymbolicLinksAreRemovedNeverFollowed)
{
	const String keep = dir.Write("keep/precious.txt", "precious");
	// A link inside the output folder that points to keep is removed as a link; keep's contents
	// stay.
	ASSERT_EQ(symlink((dir / "keep").c_str(), dir.Folder("out").append("/link").c_str()), 0);
	TopicGatherer g = Gather();
	ASSERT_TRUE(g.ExportHtml(out.c_str()));
	EXPECT_EQ(LoadFile(keep), "precious");
	EXPECT_EQ(Listing(out).size(), 3u);

	// The folder itself a link: the link goes, a real folder takes its place.
	const String linked = dir / "linked";
	ASSERT_EQ(symlink((dir / "keep").c_str(), linked.c_str()), 0);
	// Whether or not the name ends in a slash, the link itself is removed and a real folder
	// holding the three pages takes its place.
	for(const String& name : {linked + "/", linked}) {
		SCOPED_TRACE(name);
		ASSERT_TRUE(g.ExportHtml(name.c_str()));
		EXPECT_EQ(Listing(dir / "keep"), (std::vector<String>{"precious.txt"}));
		EXPECT_TRUE(fw::GetSymLinkPath(linked).empty());
		EXPECT_EQ(Listing(linked).size(), 3u);
		fw::DeleteFolderDeep(linked);
		// Restores the link so the next spelling starts from the same state.
		ASSERT_EQ(symlink((dir / "keep").c_str(), linked.c_str()), 0);
	}
}

// Topics whose page name would lie outside the folder are skipped without failing the export; only
// the well-formed link gets a page.
TEST(HtmlExport, PagesNeverLeaveTheFolder)
{
	TempFolder dir;
	const String out = dir / "deep/out";
	fw::RealizePath(out + "/");
	TopicGatherer g;
	g.AddTopic("topic://a/../../x/g/t").text = "[s0; climbing package]"; // g$a/../../x$t.html
	g.AddTopic("../../escape.html").text = "[s0; relative]";             // a link without "topic://"
	g.AddTopic("/tmp/absolute.html").text = "[s0; absolute]";
	g.AddTopic("Sub/page.html").text = "[s0; no such sub-folder]";
	g.AddTopic("topic://P/g/Fine").text = "[s0; fine]";
	EXPECT_TRUE(g.ExportHtml(out.c_str()));
	EXPECT_EQ(Listing(out), (std::vector<String>{"g$P$Fine.html"}));
	EXPECT_EQ(Listing(dir / "deep"), (std::vector<String>{"out"}));
	EXPECT_EQ(Listing(dir.Path()), (std::vector<String>{"deep"}));
	EXPECT_FALSE(fw::FileExists("/tmp/absolute.html"));
}

TEST_F(Docs, CancellingKeepsThePagesBefore)
{
	TopicGatherer g = Gather();
	std::vector<std::pair<int, int>> calls;
	// The callback gets the 1-based page number and the page count before each page, and returning
	// true stops the export. Here it returns true at 2, so only page 1, index.html, is written and
	// the export returns false.
	EXPECT_FALSE(g.ExportHtml(out.c_str(), [&](int i, int n) { calls.emplace_back(i, n); return i == 2; }));
	EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
	EXPECT_EQ(Listing(out), (std::vector<String>{"index.html"}));
	// 3 topic entries plus 8 label entries: linkMap is complete even though the pages were
	// cancelled.
	EXPECT_EQ(g.linkMap.GetCount(), 11); // the maps were filled first
}

TEST(HtmlExport, EmptySetStillReplacesTheFolder)
{
	TempFolder dir;
	dir.Write("out/old.html", "x");
	TopicGatherer g;
	EXPECT_TRUE(g.ExportHtml((dir / "out").c_str()));
	EXPECT_TRUE(fw::DirectoryExists(dir / "out"));
	EXPECT_TRUE(Listing(dir / "out").empty());
}

TEST_F(Docs, TheFolderIsToldByWhatItResolvesTo)
{
	TopicGatherer g = Gather();
	// Every spelling of the file system's root writes nothing, as "/" itself.
	ASSERT_FALSE(fw::FileExists("/src$Core$A.html"));
	// Each spelling resolves to "/". The export reports success but writes no page there.
	for(const char* root : {"/", "/.", "/tmp/..", "//", "/./", "/tmp/../."}) {
		SCOPED_TRACE(root);
		EXPECT_TRUE(g.ExportHtml(root));
		EXPECT_FALSE(fw::FileExists("/src$Core$A.html"));
	}
	// "." is wiped and filled like its full path.
	const String here = dir.Folder("here");
	dir.Write("here/old.txt", "earlier content");
	const String before = fw::GetCurrentDirectory();
	// The working directory is restored before any assertion on the result, so a failure cannot
	// leave later tests in the wrong folder.
	ASSERT_EQ(chdir(here.c_str()), 0);
	const bool exported = g.ExportHtml(".");
	ASSERT_EQ(chdir(before.c_str()), 0);
	EXPECT_TRUE(exported);
	EXPECT_EQ(Listing(here), (std::vector<String>{"index.html", "src$Core$A.html", "src$Core$String.html"}));
}

TEST_F(Docs, RefusesToWipeTheTopicsItExports)
{
	ASSERT_EQ(symlink(r.c_str(), (dir / "linked-root").c_str()), 0);
	struct Row {
		const char* why;
		String folder;
		std::vector<String> roots;
	};
	// Each row names an output folder that is, holds, or resolves to a root folder or the root
	// topic's folder; each must be refused.
	const Row rows[] = {
		{"the root folder", r, {r}},
		{"the root folder, spelled with a trailing dot", r + "/.", {r}},
		{"the folder holding the root folder", dir.Path(), {r}},
		{"the same, spelled through the root folder", r + "/..", {r}},
		{"a folder holding the root topic", r + "/Core", {r}},
		{"a root folder named through a link", r, {dir / "linked-root"}},
		{"a second root folder", r, {dir.Folder("first"), r}},
	};
	const String mainText = LoadFile(main);
	for(const Row& row : rows) {
		SCOPED_TRACE(row.why);
		TopicGatherer g;
		g.rootFolders = row.roots;
		ASSERT_TRUE(g.LoadTopics(main));
		// Refusal happens before the maps are filled. Unlike a cancel, it leaves linkMap empty and
		// every topic file untouched.
		EXPECT_FALSE(g.ExportHtml(row.folder.c_str()));
		EXPECT_EQ(LoadFile(main), mainText);
		// src.tpp still holds the four topic files: Main, A, String and Hidden.
		EXPECT_EQ(Listing(r + "/Core/src.tpp").size(), 4u);
		EXPECT_TRUE(g.linkMap.IsEmpty());
	}
	// The root topic's file is kept also where no root folder holds it.
	TopicGatherer g;
	g.rootFolders = {dir.Folder("other")};
	const String lone = WriteTopic(dir / "lone", "P", "g", "Root", "", Para("alone"));
	ASSERT_TRUE(g.LoadTopics(lone));
	// The folder holds the root topic file itself, though no root folder covers it.
	EXPECT_FALSE(g.ExportHtml((dir / "lone/P").c_str()));
	EXPECT_TRUE(fw::FileExists(lone));
}

TEST(HtmlExport, RefusesAFileInTheFoldersPlace)
{
	TempFolder dir;
	TopicGatherer g;
	g.AddTopic("topic://P/g/T").text = "[s0; x]";
	const String file = dir.Write("notes.txt", "keep me");
	const String fifo = dir / "pipe";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	// A regular file, the same path with a trailing slash, and a named pipe are all refused, and
	// each stays as it was.
	for(const String& path : {file, file + "/", fifo}) {
		SCOPED_TRACE(path);
		EXPECT_FALSE(g.ExportHtml(path.c_str()));
	}
	EXPECT_EQ(LoadFile(file), "keep me");
	EXPECT_EQ(Listing(dir.Path()), (std::vector<String>{"notes.txt", "pipe"}));
}
