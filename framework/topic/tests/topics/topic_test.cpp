#include <framework/topic/Topic.h>

#include <framework/core/testing/SysFaults.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <random>

using namespace fw;

namespace {

const String kBody = "\n[ $$0,0#00000000000000000000000000000000:Default]\n[{_}%EN-US \n[s0; Text&]\n";

} // namespace

TEST(ReadTopic, SplitsTheHeaderFromTheBody)
{
	struct Row {
		String content;
		const char* title;
		String text;
	};
	const Row rows[] = {
		{"topic \"Example title\";" + kBody, "Example title", kBody},
		{"topic \"t_(\\\"Pika\\\")\";[s0; x]", "t_(\"Pika\")", "[s0; x]"},         // escaped quotes
		{"topic \"a\\\\b\\n\\t\\101\\x42\";x", "a\\b\n\tAB", "x"},                 // C escapes
		{"topic \"one \" \"two\";x", "one two", "x"},                              // adjacent literals
		{"  \n topic\t\"\" ;x", "", "x"},                                          // blanks around tokens
		{"\xEF\xBB\xBFtopic \"b\";x", "b", "x"},                                   // byte-order mark
		{"topic \"\xE9\x80\xA3\xE7\xB5\x90\";x", "\xE9\x80\xA3\xE7\xB5\x90", "x"}, // UTF-8 title
		{"topic \"x\";", "x", ""},                                                 // a header alone
		{"topic \"x\";[s0; a;b&]\n", "x", "[s0; a;b&]\n"},                         // only the first ';' ends the header
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.content);
		Topic t = ReadTopic(row.content);
		EXPECT_EQ(t.title, row.title);
		EXPECT_EQ(t.text, row.text);
	}
}

TEST(ReadTopic, RefusesWhatIsNotATopic)
{
	const String bad[] = {
		"",
		"[s0; plain QTF without a header]",
		"topics \"x\";y",               // another keyword
		"Topic \"x\";y",                // the keyword is lower case
		"topic x;y",                    // title not a string
		"topic \"x\"y",                 // no ';'
		"topic \"x;y",                  // literal not closed
		"topic \"x\ny\";z",             // literal broken by a line end
		"topic \"x\\",                  // escape at the end
		"topic \"\\xZZ\";y",            // \x without digits
		"topic \"\xE9t\xE9\";y",        // Latin-1 title
		"topic \"x\";caf\xE9",          // Latin-1 body
		"topic \"x\";\xED\xA0\x80",     // an encoded surrogate
		"topic \"x\";\xC0\xAF",         // an overlong form
		"topic \"x\";a\xE2\x82",        // a character cut off
		String("\xFF\xFEt\0o\0p\0", 8), // UTF-16
	};
	for(const String& content : bad) {
		SCOPED_TRACE(content);
		Topic t = ReadTopic(content);
		EXPECT_EQ(t.title, "");
		EXPECT_EQ(t.text, "");
	}
}

TEST(ReadTopic, ObjectPayloadsNeedNotBeUtf8)
{
	// An object's payload is binary; the text around it must still be UTF-8.
	const String object = "[s0; @@image:2925&1000\n\x80\x80\xFF\xC1\n\x92\x80&]";
	EXPECT_EQ(ReadTopic("topic \"o\";" + object).text, object);
	EXPECT_EQ(ReadTopic("topic \"o\";" + object + "caf\xE9").text, "");
	// An escaped "@" does not start an object.
	EXPECT_EQ(ReadTopic("topic \"o\";`@@image:1&1\xFF").text, "");
}

TEST(ReadTopic, EveryPrefixReadsWithoutACrash)
{
	const String file = "topic \"t_(\\\"A\\\") \\101\";" + kBody + "[s0; @@image:10&10\n\x80\x81&]";
	for(size_t n = 0; n <= file.size(); n++)
		ReadTopic(file.substr(0, n));
	EXPECT_EQ(ReadTopic(file).title, "t_(\"A\") A");
}

TEST(ReadTopic, MutatedFilesReadWithoutACrash)
{
	// Bytes of a real-looking file changed, dropped and doubled at random: the reader
	// either refuses the text or gives a body taken from it unchanged.
	const String file = "topic \"t_(\\\"A\\\") \\101\\x42\";" + kBody + "[s0; @@image:10&10\n\x80\x81&]";
	std::mt19937 rng(7);
	for(int round = 0; round < 20000; round++) {
		String s = file;
		for(int k = int(rng() % 4); k >= 0; k--) {
			const size_t at = rng() % s.size();
			switch(rng() % 3) {
			case 0: s[at] = char(rng()); break;
			case 1: s.erase(at, 1); break;
			default: s.insert(at, 1, s[at]); break;
			}
		}
		const Topic t = ReadTopic(s);
		if(!t.text.empty()) {
			ASSERT_NE(s.find(t.text), String::npos) << s;
		}
	}
}

TEST(ReadTopicFile, ReadsRegularFilesOfBoundedSize)
{
	fw::testing::TempFolder dir;
	const String path = dir.Write("g.tpp/t.tpp", "topic \"T\";[s0; x]");
	EXPECT_EQ(ReadTopicFile(path).title, "T");
	EXPECT_EQ(ReadTopicFile(dir / "missing.tpp").text, "");
	EXPECT_EQ(ReadTopicFile(dir / "g.tpp").text, ""); // a folder
	// Sparse: the size is there without the blocks.
	const String huge = dir.Write("huge.tpp", "topic \"H\";[s0; x]");
	ASSERT_EQ(truncate(huge.c_str(), kMaxTopicFileSize + 1), 0);
	EXPECT_EQ(ReadTopicFile(huge).title, "");
	// A link to a device that never ends, and a named pipe that no one writes to.
	const String zero = dir / "zero.tpp";
	ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
	EXPECT_EQ(ReadTopicFile(zero).text, "");
	const String fifo = dir / "fifo.tpp";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	EXPECT_EQ(ReadTopicFile(fifo).text, "");
}

TEST(ReadTopicFile, FailingCallsGiveTheWholeTopicOrNone)
{
	fw::testing::TempFolder dir;
	const String text = "[s0; " + String(200000, 'x') + "]"; // more than one read
	const String path = dir.Write("t.tpp", "topic \"T\";" + text);
	Topic got;
	bool failedRead = false;
	fw::testing::ForEachFailingCall(
		[] {}, [&] { got = ReadTopicFile(path); return got.title == "T"; },
		[&](bool ok, const String& what) {
			SCOPED_TRACE(what);
			EXPECT_EQ(got.text, ok ? text : "");
			if(what.rfind("short", 0) == 0) {
				EXPECT_TRUE(ok); // a short count is no error
			}
			failedRead |= !ok && what.find("(read)") != String::npos;
		});
	EXPECT_TRUE(failedRead); // the reads go through the system-call table
}

TEST(GetTopic, AnswersRegisteredTopicsByLink)
{
	RegisterTopic("topic://App/app/Help$en-us", "Help", "[s0; Help text]");
	RegisterTopic("App/app/Other$en-us#ignored", "Other", "[s0; other]");

	Topic t = GetTopic("topic://App/app/Help$en-us#Section");
	EXPECT_EQ(t.title, "Help");
	EXPECT_EQ(t.text, "[s0; Help text]");
	EXPECT_EQ(t.link, "topic://App/app/Help$en-us");
	EXPECT_EQ(t.label, "Section");
	EXPECT_EQ(GetTopic("App/app/Help$en-us").text, "[s0; Help text]");
	EXPECT_EQ(GetTopic("topic://App/app/Other$en-us").title, "Other");

	RegisterTopic("topic://App/app/Help$en-us", "Help 2", "[s0; new]");
	EXPECT_EQ(GetTopic("topic://App/app/Help$en-us").text, "[s0; new]");

	for(const char* unknown : {"topic://App/app/Missing", "topic://App/other/Help$en-us", "", "garbage"}) {
		SCOPED_TRACE(unknown);
		Topic none = GetTopic(unknown);
		EXPECT_EQ(none.text, "");
		EXPECT_EQ(none.title, "");
	}
}
