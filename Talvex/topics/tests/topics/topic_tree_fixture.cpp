/*
 * Builds topic trees on disk for the topic tests and checks what comes out of them. The paragraph,
 * link and file builders produce QTF markup, which WriteTopic saves as
 * root/package/group.tpp/topic.tpp. RunTool runs an external program in a temporary folder and
 * gathers its exit code, output and errors from files there; TidyErrors and Chromium build on it.
 * AttributeValues pulls attribute values out of produced HTML.
 */
#include "TopicTree.h"

#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>
#include <framework/core/Text.h>
#include <framework/richtext/DeQtf.h>

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace topictest {

String Para(const String& content)
{
	// Content goes in unescaped, so callers can pass markup such as a Link; LabelledPara and Link
	// pass their text through DeQtf instead.
	return "[s0; " + content + "&]\n";
}

String LabelledPara(const String& label, const String& text)
{
	return "[s0;:" + fw::DeQtf(label) + ": " + fw::DeQtf(text) + "&]\n";
}

String Link(const String& target, const String& text)
{
	return "[^" + fw::DeQtf(target) + "^ " + fw::DeQtf(text) + "]";
}

String TopicFile(const String& title, const String& paragraphs)
{
	String escaped;
	// The title sits in double quotes, so '"' and '\' get a backslash: a"b becomes a\"b.
	for(char c : title) {
		if(c == '"' || c == '\\')
			escaped += '\\';
		escaped += c;
	}
	return "topic \"" + escaped + "\";\n[ $$0,0#00000000000000000000000000000000:Default]\n[{_}%EN-US \n" +
	       paragraphs;
}

String WriteTopic(const String& root, const String& package, const String& group, const String& topic,
                  const String& title, const String& paragraphs)
{
	const String path = fw::AppendFileName(fw::AppendFileName(fw::AppendFileName(root, package), group + ".tpp"),
	                                       topic + ".tpp");
	fw::RealizePath(path);
	// Plain writes: SaveFile syncs every file to the disk, too slow for trees of 100,000.
	std::ofstream(path, std::ios::binary | std::ios::trunc) << TopicFile(title, paragraphs);
	return path;
}

ToolResult RunTool(const std::vector<String>& argv)
{
	TempFolder dir;
	const String out = dir / "out", err = dir / "err";
	ToolResult result;
	fw::testing::ChildProcess child;
	// A failed start or wait gives exit code -1, yet output and errors are still read from the
	// files.
	if(!child.Start(argv, dir.Path(), {}, err, out) || !child.Wait(120000, result.exitCode))
		result.exitCode = -1;
	result.output = fw::LoadFile(out);
	result.errors = fw::LoadFile(err);
	return result;
}

String TidyErrors(const String& page)
{
	const ToolResult r = RunTool({"/usr/bin/tidy", "-errors", "-quiet", "--show-warnings", "no", page});
	EXPECT_TRUE(r.exitCode >= 0 && r.exitCode <= 2) << "tidy could not check " << page;
	// Only exit code 2 returns the error text; 0 and 1 give an empty string, and any code outside
	// 0..2 also fails the check.
	return r.exitCode == 2 ? r.errors : String(); // 1: warnings only
}

ToolResult Chromium(const std::vector<String>& arguments, const String& url)
{
	// Each call makes its own profile folder, so runs share no browser profile.
	TempFolder profile;
	std::vector<String> argv = {kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
	                            "--no-first-run", "--disable-background-networking", "--disable-component-update",
	                            "--disable-sync", "--user-data-dir=" + profile.Path()};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	argv.push_back(url);
	return RunTool(argv);
}

bool ChromiumExists()
{
	return access(kChromium, X_OK) == 0;
}

std::vector<String> AttributeValues(const String& html, const String& attribute)
{
	std::vector<String> values;
	// The key carries a leading space so that "data-href" is not taken for "href"; offsets found
	// in the lowercased copy index html directly, so values keep their case, and an unclosed quote
	// ends the search.
	const String lower = fw::ToAsciiLower(html), key = " " + fw::ToAsciiLower(attribute) + "=\"";
	for(size_t at = lower.find(key); at != String::npos; at = lower.find(key, at + 1)) {
		const size_t start = at + key.size(), end = html.find('"', start);
		if(end == String::npos)
			break;
		values.push_back(html.substr(start, end - start));
	}
	return values;
}

} // namespace topictest
