/*
 * Takes topic links apart and puts them back together. ParseTopicLink drops the optional prefix,
 * cuts the label off at the first "#" and only then splits the rest from the right, so a "/"
 * inside a label always stays part of the label.
 */
#include <framework/topic/TopicLink.h>

namespace fw {

TopicLink ParseTopicLink(const char* link)
{
	TopicLink result;
	String s = link ? link : "";
	static const char prefix[] = "topic://";
	if(s.compare(0, sizeof prefix - 1, prefix) == 0)
		s.erase(0, sizeof prefix - 1);
	if(size_t hash = s.find('#'); hash != String::npos) {
		result.label = s.substr(hash + 1);
		s.erase(hash);
	}
	size_t slash = s.rfind('/');
	if(slash == String::npos) {
		result.topic = s;
		return result;
	}
	result.topic = s.substr(slash + 1);
	s.erase(slash);
	slash = s.rfind('/');
	if(slash == String::npos) {
		result.group = s;
		return result;
	}
	result.group = s.substr(slash + 1);
	result.package = s.substr(0, slash);
	return result;
}

String TopicLinkString(const String& package, const String& group, const String& topic, const String& label)
{
	String link = "topic://" + package + "/" + group + "/" + topic;
	if(!label.empty())
		link += "#" + label;
	return link;
}

String TopicLinkString(const TopicLink& link)
{
	return TopicLinkString(link.package, link.group, link.topic, link.label);
}

} // namespace fw
