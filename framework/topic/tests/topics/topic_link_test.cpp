/*
 * Checks ParseTopicLink against a table of links and their expected parts, including nested
 * packages, labels holding "#" or "/", empty input and a null pointer. Also checks that joining
 * the parsed parts gives back the same link.
 */
#include <framework/topic/TopicLink.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(TopicLink, ParsesFromTheRight)
{
	struct Row {
		const char* link;
		const char* package;
		const char* group;
		const char* topic;
		const char* label;
	};
	const Row rows[] = {
		{"topic://Core/src/String$en-us", "Core", "src", "String$en-us", ""},
		{"Core/src/String$en-us", "Core", "src", "String$en-us", ""}, // prefix optional
		{"topic://Core/src/String$en-us#Upp::String::class", "Core", "src", "String$en-us", "Upp::String::class"},
		{"topic://plugin/png/src/PNG$en-us", "plugin/png", "src", "PNG$en-us", ""}, // nested package
		{"topic://a/b/c/d/e", "a/b/c", "d", "e", ""},
		{"topic://g/t", "", "g", "t", ""},
		{"t", "", "", "t", ""},
		{"topic://p/g/t#a#b", "p", "g", "t", "a#b"}, // label from the first '#'
		{"topic://p/g/t#x/y", "p", "g", "t", "x/y"}, // a '/' in the label is label
		{"", "", "", "", ""},
		{"topic://", "", "", "", ""},
		{"Topic://p/g/t", "Topic://p", "g", "t", ""}, // the prefix is exact
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.link);
		TopicLink t = ParseTopicLink(row.link);
		EXPECT_EQ(t.package, row.package);
		EXPECT_EQ(t.group, row.group);
		EXPECT_EQ(t.topic, row.topic);
		EXPECT_EQ(t.label, row.label);
	}
	EXPECT_EQ(ParseTopicLink(nullptr).topic, "");
}

TEST(TopicLink, StringPutsThePartsTogether)
{
	EXPECT_EQ(TopicLinkString("Core", "src", "String$en-us"), "topic://Core/src/String$en-us");
	EXPECT_EQ(TopicLinkString("Core", "src", "String$en-us", "x"), "topic://Core/src/String$en-us#x");
	EXPECT_EQ(TopicLinkString("", "g", "t"), "topic:///g/t");
	// Round trips hold only for links in full form: "p/g/t" comes back with the prefix added, and
	// "p/g/t#" comes back without its "#".
	for(const char* link : {"topic://plugin/png/src/PNG$en-us#Lbl", "topic://a/b/c"}) {
		SCOPED_TRACE(link);
		EXPECT_EQ(TopicLinkString(ParseTopicLink(link)), link);
	}
}
