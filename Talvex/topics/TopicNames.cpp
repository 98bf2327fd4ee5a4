/*
 * Topic names are derived by string handling alone, except TopicText, which asks the registered
 * topics. PathToTopicLink and TopicHtmlFileName turn paths and links into links and page names,
 * and StaysInsideFolder checks relative paths before they are joined.
 */
#include <Talvex/topics/TopicNames.h>

#include <Talvex/Talvex/PathOps.h>
#include <framework/core/Path.h>
#include <framework/topic/Topic.h>
#include <framework/topic/TopicLink.h>

namespace talvex {

using namespace fw;

String PathToTopicLink(const String& path)
{
	const String topic = GetFileTitle(path);
	const String groupFolder = GetFileFolder(path);
	const String group = GetFileTitle(groupFolder);
	const String package = GetFileTitle(ParentFolder(groupFolder));
	return "topic://" + package + "/" + group + "/" + topic;
}

String TopicHtmlFileName(const char* link)
{
	const TopicLink t = ParseTopicLink(link);
	return t.group + "$" + t.package + "$" + t.topic + ".html";
}

String TopicText(const char* link)
{
	return GetTopic(link).text;
}

int AnchorChar(int c)
{
	const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
	return letterOrDigit ? c : '.';
}

bool StaysInsideFolder(const String& name)
{
	if(name.empty() || name[0] == '/')
		return false;
	// Using `<=` lets a trailing '/' give a final empty component, which never equals "..". For
	// "a/../b" the components are a, .. and b, and the second returns false.
	for(size_t start = 0; start <= name.size();) {
		size_t end = name.find('/', start);
		if(end == String::npos)
			end = name.size();
		if(name.compare(start, end - start, "..") == 0)
			return false;
		start = end + 1;
	}
	return true;
}

} // namespace talvex
