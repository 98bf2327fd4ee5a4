// Trees built to break the gatherer: long chains, loops of links and of folders,
// a root topic that no root folder holds.
#include "TopicTree.h"

#include <Talvex/topics/TopicGatherer.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>

#include <gtest/gtest.h>

#include <functional>
#include <pthread.h>
#include <unistd.h>

using namespace talvex;
using namespace topictest;

namespace {

// The chain runs through few files: each is reached under many keys ("topic://.../T7",
// and "Chain/g/T7#1", "Chain/g/T7#2" ... written without the scheme, whose labels stay
// part of the key), and each lists every key of its own file and then the next file.
// Followed by name, each key's text leads to the first of those not yet gathered, so
// every key adds one level.
const int kKeysPerFile = 20;

String ChainLink(int i)
{
	const int file = i / kKeysPerFile, key = i % kKeysPerFile;
	const String topic = "Chain/g/T" + std::to_string(file);
	return key ? topic + "#" + std::to_string(key) : "topic://" + topic;
}

// Runs `work` on a thread whose stack holds `bytes`, and waits for it.
void RunOnStackOf(size_t bytes, const std::function<void()>& work)
{
	pthread_attr_t attr;
	ASSERT_EQ(pthread_attr_init(&attr), 0);
	ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
	pthread_t thread;
	auto run = [](void* arg) -> void* {
		(*static_cast<const std::function<void()>*>(arg))();
		return nullptr;
	};
	const int started = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work));
	pthread_attr_destroy(&attr);
	ASSERT_EQ(started, 0);
	pthread_join(thread, nullptr);
}

} // namespace

TEST(HostileTree, LongChainDoesNotGrowTheStack)
{
	// Followed by recursion, 20,000 nested calls would need several megabytes of stack
	// (a few hundred bytes a call); the gathering runs on a stack of one.
	const int n = 20000, files = n / kKeysPerFile;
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
	bool loaded = false;
	RunOnStackOf(1 << 20, [&] { loaded = g.LoadTopics(r + "/Chain/g.tpp/T0.tpp"); });
	ASSERT_TRUE(loaded);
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
	EXPECT_EQ(g.topics.GetKeys().GetKeys(), (std::vector<String>{"topic://P/g/A", "topic://P/g/B"}));
	// Loading again reuses what is there.
	ASSERT_TRUE(g.LoadTopics(a));
	EXPECT_EQ(g.topics.GetCount(), 2);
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
	// Gathering follows no link: not the loop, not the root inside itself, not a second
	// name for a package.
	EXPECT_EQ(g.topics.GetKeys().GetKeys(), (std::vector<String>{"topic://P/g/Main"}));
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

TEST(HostileTree, LinksOutOfTheRootFoldersPublishNothing)
{
	TempFolder dir;
	const String secret = "OutsideSecretText";
	const String outside = WriteTopic(dir / "outside", "Q", "g", "Secret", "Secret",
	                                  LabelledPara("SecretLabel", secret) + Para(secret));
	const String r = dir.Folder("R");
	const String main = WriteTopic(r, "P", "g", "Main", "Main",
	                               Para(Link("topic://Linked/g/Secret", "package") + Link("topic://P/g/Leak", "file") +
	                                    Link("topic://P/h/Secret", "group") + Link("SecretLabel", "label")));
	ASSERT_EQ(symlink((dir / "outside/Q").c_str(), (r + "/Linked").c_str()), 0);        // a package folder
	ASSERT_EQ(symlink(outside.c_str(), (r + "/P/g.tpp/Leak.tpp").c_str()), 0);          // a topic file
	ASSERT_EQ(symlink((dir / "outside/Q/g.tpp").c_str(), (r + "/P/h.tpp").c_str()), 0); // a group folder
	TopicGatherer g;
	g.rootFolders = {r};
	ASSERT_TRUE(g.LoadTopics(main));
	EXPECT_EQ(g.topics.GetKeys().GetKeys(), (std::vector<String>{"topic://P/g/Main"}));
	EXPECT_LT(g.labelTopicMap.Find("SecretLabel"), 0);
	EXPECT_EQ(g.TopicFilePath("topic://P/g/Leak"), "");

	const String out = dir / "out";
	ASSERT_TRUE(g.ExportHtml(out.c_str()));
	for(fw::FindFile f(out + "/*"); f; f.Next())
		EXPECT_EQ(fw::LoadFile(f.GetPath()).find(secret), String::npos) << f.GetName();
	const String pdf = dir / "out.pdf";
	ASSERT_TRUE(g.ExportPdf(pdf.c_str()));
	const ToolResult text = RunTool({"/usr/bin/pdftotext", pdf, "-"});
	ASSERT_EQ(text.exitCode, 0) << text.errors;
	EXPECT_NE(text.output.find("package"), String::npos);
	EXPECT_EQ(text.output.find(secret), String::npos);
}
