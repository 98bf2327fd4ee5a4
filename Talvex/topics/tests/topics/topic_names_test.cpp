/*
 * Checks the topic naming and text helpers against tables of inputs and expected results, with a
 * trace on each row so that a failure names its input. The tables cover turning a .tpp path into a
 * topic link, a link into an HTML page name, a character into an anchor character, byte comparison
 * of text, and whether a relative name stays inside its folder. The last test registers a topic in
 * the framework's table and reads its text back by link.
 */
#include <Talvex/topics/TextMatch.h>
#include <Talvex/topics/TopicNames.h>

#include <framework/topic/Topic.h>

#include <gtest/gtest.h>

using namespace talvex;
using fw::String;

TEST(TopicNames, PathToTopicLinkReadsThePathAlone)
{
	struct Row {
		const char* path;
		const char* link;
	};
	const Row rows[] = {
		{"/upp/uppsrc/Core/src.tpp/String$en-us.tpp", "topic://Core/src/String$en-us"},
		{"/r/pkg.old/grp.tpp/a.b.tpp", "topic://pkg/grp/a.b"}, // the package loses its "extension"
		{"Core/src.tpp/Main.tpp", "topic://Core/src/Main"},    // relative
		{"src.tpp/Main.tpp", "topic:///src/Main"},             // no package folder
		{"/nowhere/x/y.tpp/z.tpp", "topic://x/y/z"},           // the file need not exist
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.path);
		EXPECT_EQ(PathToTopicLink(row.path), row.link);
	}
}

TEST(TopicNames, PageNamesAreGroupPackageTopic)
{
	struct Row {
		const char* link;
		const char* page;
	};
	const Row rows[] = {
		{"topic://Core/src/String$en-us", "src$Core$String$en-us.html"},
		{"topic://Core/src/String$en-us#label", "src$Core$String$en-us.html"}, // label dropped
		{"topic://plugin/png/src/PNG$en-us", "src$plugin/png$PNG$en-us.html"}, // nested package kept
		{"Core/src/A", "src$Core$A.html"},
		{"topic://a b/g<x>/t&", "g<x>$a b$t&.html"}, // nothing escaped
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.link);
		EXPECT_EQ(TopicHtmlFileName(row.link), row.page);
	}
}

TEST(TopicNames, AnchorCharKeepsOnlyAsciiLettersAndDigits)
{
	for(int c : {'a', 'z', 'A', 'Z', '0', '7', '9'})
		EXPECT_EQ(AnchorChar(c), c);
	// Punctuation, control bytes, bytes above 127 and values outside 0..255 all map to '.'.
	for(int c : {int(':'), int('_'), int('-'), int(' '), int('#'), int('.'), int('@'), int('['), int('`'), int('{'), 0, 127, 0xC3, 0xA9, 255, 256, -1})
		EXPECT_EQ(AnchorChar(c), '.') << c;
}

// A match needs every byte of part equal at position, zero bytes included; a negative position, or
// one where part would run past the end, fails.
TEST(TopicNames, TextMatchesAtComparesBytes)
{
	struct Row {
		String text, part;
		int position;
		bool match;
	};
	const Row rows[] = {
		{"abc", "bc", 1, true},
		{"abc", "bc", 2, false}, // would reach past the end
		{"abc", "a", -1, false},
		{"abc", "", 0, true},
		{"abc", "", 3, true}, // an empty part matches up to the end
		{"abc", "", 4, false},
		{"abc", "B", 1, false}, // no case folding
		{String("a\0b", 3), String("\0b", 2), 1, true},
		{String("a\0b", 3), String("\0c", 2), 1, false},
		{"", "", 0, true},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.text + "|" + row.part + "|" + std::to_string(row.position));
		EXPECT_EQ(TextMatchesAt(row.text, row.part, row.position), row.match);
	}
	EXPECT_TRUE(TextStartsWith("topic://x", "topic://"));
	EXPECT_FALSE(TextStartsWith("topic:/", "topic://"));
	EXPECT_TRUE(TextEndsWith("X::class", "::class"));
	EXPECT_FALSE(TextEndsWith("ab", "abc"));
	EXPECT_TRUE(TextEndsWith("ab", ""));
}

TEST(TopicNames, StaysInsideFolder)
{
	// A ".." inside a longer part is allowed, but a ".." part that brings the name back to the
	// folder itself or above counts as outside, as do an empty name and an absolute path.
	for(const char* inside : {"index.html", "src$Core$A.html", "Core/src/A", "a..b", "..a/b", "./x", "a/.../b", "g$x/..$t.html"})
		EXPECT_TRUE(StaysInsideFolder(inside)) << inside;
	for(const char* outside : {"", "/etc/passwd", "..", "../x", "a/../../x", "a/..", "g$a/../..$t.html"})
		EXPECT_FALSE(StaysInsideFolder(outside)) << outside;
}

TEST(TopicNames, TopicTextComesFromTheBuiltInTable)
{
	// Lookup ignores a "#label" suffix and gives an empty text for a link that was never
	// registered.
	fw::RegisterTopic("topic://App/app/Start$en-us", "Start", "[s0; Welcome]");
	EXPECT_EQ(TopicText("topic://App/app/Start$en-us"), "[s0; Welcome]");
	EXPECT_EQ(TopicText("topic://App/app/Start$en-us#x"), "[s0; Welcome]");
	EXPECT_EQ(TopicText("topic://App/app/Nothing"), "");
}
