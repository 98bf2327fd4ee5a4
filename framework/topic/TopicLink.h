#pragma once
// Links to topics: "topic://" + package + "/" + group + "/" + topic, optionally
// followed by "#" + label.
#include <framework/core/String.h>

namespace fw {

struct TopicLink {
	String package; // may itself hold "/": packages nest
	String group;   // the group folder's name without ".tpp"
	String topic;   // the topic file's name without ".tpp"
	String label;   // a paragraph label inside the topic, or empty
};

// Takes a link apart. The "topic://" prefix is optional. The label is everything after
// the first "#"; the rest is split from the right, so the last part is the topic, the
// one before it the group and all before that the package. Missing parts stay empty
// ("a/b" has no package, "a" only a topic).
TopicLink ParseTopicLink(const char* link);

// "topic://" + package + "/" + group + "/" + topic, with "#" + label when the label
// is not empty.
String TopicLinkString(const String& package, const String& group, const String& topic,
                       const String& label = String());
String TopicLinkString(const TopicLink& link);

} // namespace fw
