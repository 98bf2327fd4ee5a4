// Trees built to break the gatherer: long chains, loops of links and of folders,
// a root topic that no root folder holds.
#include "TopicTree.h"

#include <Talvex/topics/TopicGatherer.h>

#include <framework/core/FileSystem.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace talvex;
using namespace topictest;

namespace {

// The chain runs through few files: each is reached under many keys ("T7", "T7#1",
// "T7#2" ... name the same file), and each lists every key of its own file and then the
// next file. Followed by name, each key's text leads to the first of those not yet
// gathered, so every key adds one level.
const int kKeysPerFile = 20;

String ChainLink(int i)
{
	const int file = i / kKeysPerFile, key = i % kKeysPerFile;
	return "topic://Chain/g/T" + std::to_string(file) + (key ? "#" + std::to_string(key) : "");
}

} // namespace

TEST(HostileTree, LongChainDoesNotGrowTheStack)
{
	// Followed by recursion this would need 100,000 nested calls.
	const int n = 100000, files = n / kKeysPerFile;
	TempFolder dir;
	const String r = dir.Folder("R");
	for(int f = 0; f < files; f++) {
		String links;
		for(int k = 1; k < kKeysPerFile; k++)
			links += Link(ChainLink(f * kKeysPerFile + k), "on");
		if(f + 1 < files)
			links += Link(ChainLink((f + 1) * kKeysPerFile), "next");
		WriteTopic(r, "Chain", "g", "T" + std::to_string(f), "T" + std::to_string(f), Para(links));
	}
	TopicGatherer g;
	g.rootFolders = {r};
	ASSERT_TRUE(g.LoadTopics(r + "/Chain/g.tpp/T0.tpp"));
	ASSERT_EQ(g.topics.GetCount(), n);
	for(int i : {0, 1, kKeysPerFile - 1, kKeysPerFile, n - 1})
		EXPECT_EQ(g.topics.GetKey(i), ChainLink(i));
}

TEST(HostileTree, DeepBranchesKeepPreOrder)
{
	// Root links to X and Y; X starts a chain whose end links to Y and back to the root.
	// Pre-order: root, X, the chain, Y (first reached at the chain's end), then nothing
	// new when the root's own link to Y comes up.
	TempFolder dir;
	const String r = dir.Folder("R");
	const String root = WriteTopic(r, "P", "g", "Root", "", Para(Link("topic://P/g/X", "x") + Link("topic://P/g/Y", "y")));
	WriteTopic(r, "P", "g", "X", "", Para(Link("topic://P/g/C0", "c")));
	const int n = 2000;
	for(int i = 0; i < n; i++)
		WriteTopic(r, "P", "g", "C" + std::to_string(i), "",
		           Para(i + 1 < n ? Link("topic://P/g/C" + std::to_string(i + 1), "next")
		                          : Link("topic://P/g/Y", "y") + Link("topic://P/g/Root", "root")));
	WriteTopic(r, "P", "g", "Y", "", Para(Link("topic://P/g/Z", "z")));
	WriteTopic(r, "P", "g", "Z", "", Para("leaf"));
	TopicGatherer g;
	g.rootFolders = {r};
	ASSERT_TRUE(g.LoadTopics(root));
	ASSERT_EQ(g.topics.GetCount(), n + 4);
	EXPECT_EQ(g.topics.GetKey(0), "topic://P/g/Root");
	EXPECT_EQ(g.topics.GetKey(1), "topic://P/g/X");
	EXPECT_EQ(g.topics.GetKey(2), "topic://P/g/C0");
	EXPECT_EQ(g.topics.GetKey(n + 1), "topic://P/g/C" + std::to_string(n - 1));
	EXPECT_EQ(g.topics.GetKey(n + 2), "topic://P/g/Y");
	EXPECT_EQ(g.topics.GetKey(n + 3), "topic://P/g/Z");
}

TEST(HostileTree, SelfLinksAndCyclesEnd)
{
	TempFolder dir;
	const String r = dir.Folder("R");
	const String a = WriteTopic(r, "P", "g", "A", "", Para(Link("topic://P/g/A", "me") + Link("topic://P/g/B", "b") + Link("topic://P/g/A#x", "me at x")));
	WriteTopic(r, "P", "g", "B", "", LabelledPara("x", "x") + Para(Link("topic://P/g/A", "a") + Link("topic://P/g/B", "me")));
	TopicGatherer g;
	g.rootFolders = {r};
	ASSERT_TRUE(g.LoadTopics(a));
	EXPECT_EQ(g.topics.GetKeys().GetKeys(),
	          (std::vector<String>{"topic://P/g/A", "topic://P/g/B", "topic://P/g/A#x"}));
	// Loading again reuses what is there.
	ASSERT_TRUE(g.LoadTopics(a));
	EXPECT_EQ(g.topics.GetCount(), 3);
}

TEST(HostileTree, SymbolicLinkLoopsAmongPackageFolders)
{
	TempFolder dir;
	const String r = dir.Folder("R");
	const String main = WriteTopic(r, "P", "g", "Main", "",
	                               Para(Link("topic://Loop1/g/T", "1") + Link("topic://Self/g/Main", "2") +
	                                    Link("topic://Alias/g/Main", "3")));
	ASSERT_EQ(symlink("Loop2", (r + "/Loop1").c_str()), 0);
	ASSERT_EQ(symlink("Loop1", (r + "/Loop2").c_str()), 0);
	ASSERT_EQ(symlink(".", (r + "/Self").c_str()), 0);  // the root folder inside itself
	ASSERT_EQ(symlink("P", (r + "/Alias").c_str()), 0); // a second name for a package
	ASSERT_EQ(symlink("../..", (r + "/P/g.tpp/Up.tpp").c_str()), 0);
	TopicGatherer g;
	g.rootFolders = {r};
	ASSERT_TRUE(g.LoadTopics(main));
	// The loop finds nothing; "Self" has no group folder g.tpp; the alias reads the same
	// file under another link.
	EXPECT_EQ(g.topics.GetKeys().GetKeys(), (std::vector<String>{"topic://P/g/Main", "topic://Alias/g/Main"}));
}

TEST(HostileTree, RootTopicOutsideEveryRootFolder)
{
	TempFolder dir;
	const String r = dir.Folder("R");
	WriteTopic(r, "P", "g", "Inside", "", LabelledPara(":in", "x"));
	const String outside = WriteTopic(dir / "Elsewhere", "Q", "h", "Root", "", Para(Link("topic://P/g/Inside", "in")));
	TopicGatherer g;
	g.rootFolders = {r};
	EXPECT_TRUE(g.LoadTopics(outside));
	EXPECT_EQ(g.rootLink, "topic://Q/h/Root");
	EXPECT_TRUE(g.topics.IsEmpty());
	EXPECT_EQ(g.labelTopicMap.GetCount(), 1);
}
