#include "TopicTree.h"

#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>
#include <framework/core/Text.h>
#include <framework/richtext/DeQtf.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace topictest {

String Para(const String& content)
{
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
	fw::SaveFile(path, TopicFile(title, paragraphs));
	return path;
}

fw::testing::ProgramResult RunTool(const std::vector<String>& argv)
{
	return fw::testing::RunProgram(argv);
}

String TidyErrors(const String& page)
{
	TempFolder dir;
	const String report = dir / "errors";
	const fw::testing::ProgramResult r =
		RunTool({"/usr/bin/tidy", "-errors", "-quiet", "--show-warnings", "no", "-f", report, page});
	EXPECT_TRUE(r.started && r.exitCode >= 0 && r.exitCode <= 2) << "tidy could not check " << page;
	return r.exitCode == 2 ? fw::LoadFile(report) : String(); // 1: warnings only
}

fw::testing::ProgramResult Chromium(const std::vector<String>& arguments, const String& url)
{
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
