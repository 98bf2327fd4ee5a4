#include "TopicTree.h"

#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>
#include <framework/core/Text.h>
#include <framework/richtext/DeQtf.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

RunResult Run(const std::vector<String>& argv)
{
	RunResult result;
	// Output goes to files rather than pipes, so that a chatty program cannot stall on
	// a full pipe while its other stream is being read.
	TempFolder dir;
	const String outPath = dir / "out", errPath = dir / "err";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	std::vector<char*> args;
	for(const String& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	pid_t pid;
	int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if(spawned != 0)
		return result;
	int status = 0;
	while(waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	result.out = fw::LoadFile(outPath);
	result.err = fw::LoadFile(errPath);
	return result;
}

bool ProgramExists(const String& path)
{
	return access(path.c_str(), X_OK) == 0;
}

RunResult Chromium(const std::vector<String>& arguments, const String& url)
{
	TempFolder profile;
	std::vector<String> argv = {kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
	                            "--no-first-run", "--disable-background-networking", "--disable-component-update",
	                            "--disable-sync", "--user-data-dir=" + profile.Path()};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	argv.push_back(url);
	return Run(argv);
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
