#pragma once
// Topic trees laid out by the tests: topic files with QTF bodies built from a few
// helpers, and the command-line tools that check what the export writes.
#include <framework/core/String.h>
#include <testing/Process.h>
#include <testing/TempFolder.h>

#include <vector>

namespace topictest {

using fw::String;
using fw::testing::TempFolder;

// One paragraph holding `content` (already QTF).
String Para(const String& content);
// A paragraph carrying `label`, with the plain text `text`.
String LabelledPara(const String& label, const String& text);
// A link run: `text` linking to `target`.
String Link(const String& target, const String& text);
// A topic file: the header with `title`, a Default style, then the paragraphs.
String TopicFile(const String& title, const String& paragraphs);

// Writes ROOT/PACKAGE/GROUP.tpp/TOPIC.tpp; returns its path.
String WriteTopic(const String& root, const String& package, const String& group, const String& topic,
                  const String& title, const String& paragraphs);

struct ToolResult {
	int exitCode = -1; // -1 when it did not start, was killed or ran out of time
	String output;     // standard output
	String errors;     // standard error
};
// Runs a program (no shell) and waits for it, at most two minutes.
ToolResult RunTool(const std::vector<String>& argv);

// The errors (not the warnings) that tidy finds in an HTML 4.01 file; empty when none.
// Fails the test when tidy cannot be run.
String TidyErrors(const String& page);

// Headless Chromium with a fresh profile, run on `url` with the extra arguments.
ToolResult Chromium(const std::vector<String>& arguments, const String& url);
inline const char* kChromium = "/usr/bin/chromium";
bool ChromiumExists();

// Every double-quoted value of the attribute (any letter case) in the HTML, in order.
std::vector<String> AttributeValues(const String& html, const String& attribute);

} // namespace topictest
