/*
 * Tests for topic gathering: trees of topic files are written into temporary folders and loaded
 * through TopicGatherer. The stored keys, titles, label map and file lookups are then compared
 * with what is expected. They cover gathering order across two root folders, progress and
 * cancelling, missing root folders, the probe order of TopicFilePath, refusal of ".." components,
 * duplicate keys, page names and titles from CollectLinkedTopics, label resolution, and what the
 * scan passes over.
 */
#include "TopicTree.h"

#include <Talvex/topics/TopicGatherer.h>
#include <Talvex/topics/TopicIterators.h>

#include <framework/core/FileSystem.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace talvex;
using namespace topictest;

namespace {

// The topics' keys as a vector, in storage order, which is the order of gathering.
std::vector<String> Keys(const TopicGatherer& g)
{
	return g.topics.GetKeys().GetKeys();
}

// The map as (key, value) pairs in insertion order with duplicate keys kept, so a comparison also
// checks order and repeats.
std::vector<std::pair<String, String>> Entries(const fw::VectorMap<String, String>& map)
{
	std::vector<std::pair<String, String>> entries;
	for(int i = 0; i < map.GetCount(); i++)
		entries.emplace_back(map.GetKey(i), map[i]);
	return entries;
}

// Two root folders: Main links to A (in R1) and to B (only in R2); A links back to
// Main and to B's label; B carries labels.
struct TwoRoots : ::testing::Test {
	TempFolder dir;
	// Members initialise in declaration order: dir exists before the root folders, and the folders
	// before the topics written into them.
	String r1 = dir.Folder("R1"), r2 = dir.Folder("R2");
	String main = WriteTopic(r1, "Core", "src", "Main", "Main title",
	                         Para("Start " + Link("topic://Core/src/A", "to A") + " and " +
	                              Link("topic://Lib/doc/B", "to B")));
	String a = WriteTopic(r1, "Core", "src", "A", "A title",
	                      Para(Link("topic://Core/src/Main", "back")) + LabelledPara(":a1", "labelled in A"));
	String b = WriteTopic(r2, "Lib", "doc", "B", "B title", LabelledPara(":b1", "labelled in B"));

	// Loads Main with R1 scanned before R2, checks LoadTopics's answer against `expected`, and
	// returns the gatherer for further checks.
	TopicGatherer Load(bool expected = true)
	{
		TopicGatherer g;
		g.rootFolders = {r1, r2};
		EXPECT_EQ(g.LoadTopics(main), expected);
		return g;
	}
};

} // namespace

TEST_F(TwoRoots, GathersDepthFirstAcrossRootFolders)
{
	TopicGatherer g = Load();
	// Pre-order: Main, then A from its first link (A's link back to Main is already known), then B
	// from Main's second link, found in R2 because TopicFilePath falls back to the other root
	// folders.
	EXPECT_EQ(Keys(g), (std::vector<String>{"topic://Core/src/Main", "topic://Core/src/A", "topic://Lib/doc/B"}));
	EXPECT_EQ(g.rootLink, "topic://Core/src/Main");
	EXPECT_EQ(g.TopicAt(0).title, "Main title");
	EXPECT_EQ(g.TopicAt(2).title, "B title");
	EXPECT_NE(g.TopicAt(1).text.find("labelled in A"), String::npos);
	EXPECT_EQ(g.currentFolder, r2); // the last folder scanned
	// Labels come from both scans, R1's first; the map keeps growing after gathering has run.
	EXPECT_EQ(Entries(g.labelTopicMap), (std::vector<std::pair<String, String>>{
											{":a1", "topic://Core/src/A"}, {":b1", "topic://Lib/doc/B"}}));
}

TEST_F(TwoRoots, ProgressCountsRootFoldersAndCancels)
{
	std::vector<std::pair<int, int>> calls;
	TopicGatherer g;
	g.rootFolders = {r1, r2};
	// The gate is called once per root folder, before that folder is checked and scanned, with the
	// step counted from 1 and the folder count.
	EXPECT_TRUE(g.LoadTopics(main, [&](int i, int n) { calls.emplace_back(i, n); return false; }));
	EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));

	TopicGatherer first;
	first.rootFolders = {r1, r2};
	// Cancelling at step 1 returns before anything is scanned or gathered.
	EXPECT_FALSE(first.LoadTopics(main, [](int, int) { return true; }));
	EXPECT_TRUE(first.topics.IsEmpty());
	EXPECT_TRUE(first.labelTopicMap.IsEmpty());

	// Cancelled before the second folder: the tree was gathered from the first.
	TopicGatherer second;
	second.rootFolders = {r1, r2};
	EXPECT_FALSE(second.LoadTopics(main, [](int i, int) { return i == 2; }));
	// Main and A come from R1, and B is found in R2 by TopicFilePath although R2 is never scanned.
	EXPECT_EQ(second.topics.GetCount(), 3);
	EXPECT_EQ(Entries(second.labelTopicMap).size(), 1u); // only R1's label
}

TEST_F(TwoRoots, MissingRootFolderStopsTheLoad)
{
	TopicGatherer g;
	// The missing middle folder stops the load at step 2, after R1 was scanned and the tree
	// gathered.
	g.rootFolders = {r1, dir / "missing", r2};
	EXPECT_FALSE(g.LoadTopics(main));
	EXPECT_EQ(g.topics.GetCount(), 3);        // gathered after the first folder
	EXPECT_EQ(g.labelTopicMap.GetCount(), 1); // R2 never scanned

	TopicGatherer firstMissing;
	firstMissing.rootFolders = {dir / "missing", r1};
	// With the first folder missing, nothing is scanned and gathering never runs.
	EXPECT_FALSE(firstMissing.LoadTopics(main));
	EXPECT_TRUE(firstMissing.topics.IsEmpty());

	TopicGatherer none;
	// With no root folders the loop does not run, yet rootLink is still set from the path.
	EXPECT_TRUE(none.LoadTopics(main));
	EXPECT_TRUE(none.topics.IsEmpty());
	EXPECT_EQ(none.rootLink, "topic://Core/src/Main");
}

TEST_F(TwoRoots, TopicFilePathProbesCurrentFolderThenTheOthers)
{
	// A second A in R2, so the returned path shows which folder was probed first.
	WriteTopic(r2, "Core", "src", "A", "shadowed", Para("x"));
	fw::RealizePath(dir / "R1/Core/src.tpp/Dir.tpp/"); // a folder does not count
	TopicGatherer g;
	g.rootFolders = {r1, r2};
	g.currentFolder = r1;
	// currentFolder is probed first, so R1's A wins; the "#label" part does not change the file.
	EXPECT_EQ(g.TopicFilePath("topic://Core/src/A"), a);
	EXPECT_EQ(g.TopicFilePath("topic://Core/src/A#label"), a);
	EXPECT_EQ(g.TopicFilePath("topic://Lib/doc/B"), b);
	EXPECT_EQ(g.TopicFilePath("Lib/doc/B"), b);
	// Dir.tpp is a folder, which IsTopicFileBelow rejects, so no path comes back.
	EXPECT_EQ(g.TopicFilePath("topic://Core/src/Dir"), "");
	EXPECT_EQ(g.TopicFilePath("topic://Core/src/Nothing"), "");
	g.currentFolder = r2;
	EXPECT_EQ(g.TopicFilePath("topic://Core/src/A"), r2 + "/Core/src.tpp/A.tpp");
	// A current folder that is no root folder finds nothing itself; the loop then probes R1 and R2
	// in order, neither being equal to it.
	g.currentFolder = dir / "elsewhere"; // not a root folder: probed first, then all roots
	EXPECT_EQ(g.TopicFilePath("topic://Core/src/A"), a);
}

TEST_F(TwoRoots, TopicFilePathStaysInsideTheRootFolders)
{
	// A topic beside the root folders, reachable only by climbing out of one.
	WriteTopic(dir.Path(), "Out", "g", "Secret", "secret", Para("secret"));
	TopicGatherer g;
	g.rootFolders = {r1};
	g.currentFolder = r1;
	// Every result is empty although Secret exists beside R1: a ".." component is refused whatever
	// it would reach.
	EXPECT_EQ(g.TopicFilePath("topic://../Out/g/Secret"), "");
	EXPECT_EQ(g.TopicFilePath("topic://Core/../../Out/g/Secret"), "");
	EXPECT_EQ(g.TopicFilePath("topic://Core/src/../A"), "");
}

TEST(Gather, AccessorsKeepDuplicateKeys)
{
	TopicGatherer g;
	// AddTopic appends even for a known key; Find then answers the first entry, and the second is
	// reachable only by index.
	EXPECT_EQ(g.FindTopic("topic://x/y/z"), -1);
	g.AddTopic("topic://x/y/z").title = "first";
	fw::Topic& second = g.AddTopic("topic://x/y/z");
	EXPECT_EQ(second.title, "");
	EXPECT_EQ(second.text, "");
	second.title = "second";
	EXPECT_EQ(g.topics.GetCount(), 2);
	EXPECT_EQ(g.FindTopic("topic://x/y/z"), 0);
	EXPECT_EQ(g.TopicAt(1).title, "second");
}

TEST(Gather, CollectReturnsPageNamesAndTitles)
{
	TempFolder dir;
	const String r = dir.Folder("R");
	// T links twice to a missing topic; the links are kept distinct, and the missing one is read
	// once, found empty and not stored.
	WriteTopic(r, "P", "g", "T", "T title", Para(Link("topic://P/g/Missing", "gone") + Link("topic://P/g/Missing", "again")));
	WriteTopic(r, "P", "g", "Empty", "Empty title", "");
	fw::SaveFile(dir / "R/P/g.tpp/Broken.tpp", "not a topic");
	TopicGatherer g;
	g.rootFolders = {r};
	g.currentFolder = r;
	String title;
	EXPECT_EQ(g.CollectLinkedTopics("topic://P/g/T", title), "g$P$T.html");
	EXPECT_EQ(title, "T title");
	EXPECT_EQ(g.topics.GetCount(), 1); // the missing topic stores nothing
	// Known already: not read again.
	fw::SaveFile(dir / "R/P/g.tpp/T.tpp", TopicFile("changed", Para("x")));
	EXPECT_EQ(g.CollectLinkedTopics("topic://P/g/T", title), "g$P$T.html");
	EXPECT_EQ(title, "T title");
	// A missing file yields an empty topic: the title is empty, nothing is stored and the answer
	// is index.html.
	EXPECT_EQ(g.CollectLinkedTopics("topic://P/g/Missing", title), "index.html");
	EXPECT_EQ(title, "");
	// A header without text is no topic; its title still comes back.
	fw::SaveFile(dir / "R/P/g.tpp/Empty.tpp", "topic \"Empty title\";");
	EXPECT_EQ(g.CollectLinkedTopics("topic://P/g/Empty", title), "index.html");
	EXPECT_EQ(title, "Empty title");
	// A file that is no topic stores nothing; T stays the only entry.
	EXPECT_EQ(g.CollectLinkedTopics("topic://P/g/Broken"), "index.html");
	EXPECT_EQ(g.topics.GetCount(), 1);
}

TEST(Gather, LinksToLabelsLeadToTheirTopics)
{
	fw::VectorMap<String, String> labels;
	// Both suffixed forms of one name, a label without ':', a key added twice and a topic link
	// used as a label.
	labels.Add(":Upp::String::struct", "topic://S/src/Struct");
	labels.Add(":Upp::String::class", "topic://S/src/Class");
	labels.Add("Upp::String", "topic://S/src/NoColon");
	labels.Add(":Only::union", "topic://S/src/Union");
	labels.Add(":Plain", "topic://S/src/Plain");
	labels.Add(":Plain", "topic://S/src/Second"); // the first entry of a key counts
	labels.Add("topic://S/src/Alias", "topic://S/src/Target");
	struct Row {
		const char* link;
		const char* gathered;
	};
	const Row rows[] = {
		{":Upp::String", "topic://S/src/Class"}, // "::class" before "::struct"
		{":Upp::String::struct", "topic://S/src/Struct"},
		{":Only", "topic://S/src/Union"},
		{":Plain", "topic://S/src/Plain"}, // as written first
		{":Unknown", ":Unknown"},
		{"Upp::String", "topic://S/src/NoColon"}, // a label without ':' is matched as a whole link only
		{":Upp::String::class", "topic://S/src/Class"},
		{"topic://S/src/Alias", "topic://S/src/Target"},
		{"http://example.com/", "http://example.com/"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.link);
		EXPECT_EQ(ResolveGatheredLink(labels, row.link), row.gathered);
	}
}

TEST(Gather, LabelsResolveDuringGathering)
{
	TempFolder dir;
	const String r1 = dir.Folder("R1"), r2 = dir.Folder("R2");
	// Main links to a ':' label with a "::class" entry, to a label only R2 carries, to itself and
	// to a web address.
	const String main = WriteTopic(r1, "P", "g", "Main", "Main",
	                               Para(Link(":Upp::String", "class") + Link(":Late", "late") +
	                                    Link("topic://P/g/Main", "self") + Link("http://example.com/", "web")));
	WriteTopic(r1, "P", "g", "Struct", "Struct", LabelledPara(":Upp::String::struct", "s"));
	WriteTopic(r1, "P", "g", "Class", "Class", LabelledPara(":Upp::String::class", "c"));
	WriteTopic(r2, "Q", "g", "Late", "Late", LabelledPara(":Late", "only under the second root"));
	TopicGatherer g;
	g.rootFolders = {r1, r2};
	// Gathering runs right after R1's scan, so ":Upp::String" resolves to Class, Struct is never
	// reached, and ":Late" stays an unresolved link whose file lookup finds nothing.
	EXPECT_TRUE(g.LoadTopics(main));
	// The second root's label was not known while gathering.
	EXPECT_EQ(Keys(g), (std::vector<String>{"topic://P/g/Main", "topic://P/g/Class"}));
	EXPECT_EQ(g.labelTopicMap.Get(":Late"), "topic://Q/g/Late"); // known afterwards
}

TEST(Gather, LinksToLabelsGatherTheirTopicOnce)
{
	// A is first reached through one of its labels, the root through its own label; a
	// link without "topic://" is another text for A's file and is kept apart.
	TempFolder dir;
	const String r = dir.Folder("R");
	const String main = WriteTopic(r, "P", "g", "Main", "Main",
	                               LabelledPara("top", "top") +
	                                   Para(Link("topic://P/g/A#sec", "a sec") + Link("topic://P/g/A", "a") +
	                                        Link("topic://P/g/Main#top", "top") + Link("P/g/A", "a again")));
	WriteTopic(r, "P", "g", "A", "A", LabelledPara("sec", "section") + Para(Link("topic://P/g/B", "b")));
	WriteTopic(r, "P", "g", "B", "B", Para(Link("topic://P/g/A#sec", "back")));
	TopicGatherer g;
	g.rootFolders = {r};
	EXPECT_TRUE(g.LoadTopics(main));
	// A#sec collapses to A's key; Main#top is Main, already stored; B's link back to A#sec adds
	// nothing. "P/g/A" keeps its own key and comes after B, because B is followed before Main's
	// fourth link.
	EXPECT_EQ(Keys(g), (std::vector<String>{"topic://P/g/Main", "topic://P/g/A", "topic://P/g/B", "P/g/A"}));
	EXPECT_EQ(g.TopicAt(1).text, g.TopicAt(3).text);
	String title;
	// A label no file carries still maps to B's stored key, so the page name and stored title come
	// back and nothing is added.
	EXPECT_EQ(g.CollectLinkedTopics("topic://P/g/B#nowhere", title), "g$P$B.html");
	EXPECT_EQ(title, "B");
	EXPECT_EQ(g.topics.GetCount(), 4);
}

TEST(Gather, PackageFolderWithADotKeepsItsNameInTheScanOnly)
{
	TempFolder dir;
	const String r = dir.Folder("R");
	// The scan builds the link from the folder name as found, while PathToTopicLink takes the
	// folder title and drops ".old".
	const String t = WriteTopic(r, "pkg.old", "grp", "t", "T", LabelledPara(":old", "x"));
	TopicGatherer g;
	g.rootFolders = {r};
	EXPECT_TRUE(g.LoadTopics(t));
	EXPECT_EQ(g.labelTopicMap.Get(":old"), "topic://pkg.old/grp/t");
	EXPECT_EQ(g.rootLink, "topic://pkg/grp/t");
	EXPECT_TRUE(g.topics.IsEmpty()); // no folder "pkg" holds the root topic
}

TEST(Gather, ScanSkipsWhatIsNotATopicFile)
{
	TempFolder dir;
	const String r = dir.Folder("R");
	WriteTopic(r, "P", "g", "Good", "Good", LabelledPara(":good", "x"));
	// Each entry written below is one the scan must pass over, so none adds a label.
	dir.Write("R/P/g.tpp/Bad.tpp", "garbage");
	dir.Write("R/P/g.tpp/Latin1.tpp", "topic \"x\";[s0;:latin: caf\xE9&]");
	dir.Write("R/P/g.tpp/Other.txt", TopicFile("x", LabelledPara(":txt", "x")));
	dir.Write("R/P/notgroup/t.tpp", TopicFile("x", LabelledPara(":nogroup", "x")));
	dir.Write("R/P/file.tpp", TopicFile("x", LabelledPara(":file", "x")));          // a file where a group would be
	dir.Write("R/loose.tpp", TopicFile("x", LabelledPara(":loose", "x")));          // a file where a package would be
	dir.Write("R/P/G2.TPP/Upper.TPP", TopicFile("x", LabelledPara(":upper", "x"))); // any letter case
	fw::RealizePath(dir / "R/P/g.tpp/Dir.tpp/");
	// A symbolic link named like a topic file, pointing at a device whose reading never ends;
	// IsSymLink skips it before any read.
	ASSERT_EQ(symlink("/dev/zero", (dir / "R/P/g.tpp/Zero.tpp").c_str()), 0);
	TopicGatherer g;
	g.ScanTopicFolders(r.c_str());
	// Only Good and the upper-case group remain, showing that the "*.tpp" pattern matches any
	// letter case.
	EXPECT_EQ(Entries(g.labelTopicMap), (std::vector<std::pair<String, String>>{
											{":good", "topic://P/g/Good"}, {":upper", "topic://P/G2/Upper"}}));
}
