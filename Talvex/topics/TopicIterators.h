#pragma once
// The rich-text walks of topic gathering: one collects the labels of a topic's
// paragraphs, the other the links of its text. They live in talvex so that they stay
// distinct from any class of the same name elsewhere.
#include <framework/core/Index.h>
#include <framework/core/VectorMap.h>
#include <framework/richtext/RichText.h>

namespace talvex {

// Adds (label, link) to the map for every paragraph that carries a label.
class ScanTopicIterator : public fw::RichTxt::Iterator {
public:
	explicit ScanTopicIterator(fw::VectorMap<fw::String, fw::String>* labelTopicMap)
		: labelTopicMap(labelTopicMap) {}
	bool operator()(int pos, const fw::RichPara& para) override;

	fw::VectorMap<fw::String, fw::String>* labelTopicMap; // not owned
	fw::String link;                                      // of the topic being scanned
};

// Collects the distinct links of a text, in order of first appearance, with labels
// resolved to the links of the topics that carry them (ResolveGatheredLink).
class GatherLinkIterator : public fw::RichTxt::Iterator {
public:
	explicit GatherLinkIterator(fw::VectorMap<fw::String, fw::String>* labelTopicMap)
		: labelTopicMap(labelTopicMap) {}
	bool operator()(int pos, const fw::RichPara& para) override;

	fw::VectorMap<fw::String, fw::String>* labelTopicMap; // not owned
	fw::Index<fw::String> links;
};

// A link as gathering follows it. A link beginning with ":" names a label: it is
// looked up as written, then with "::class", "::struct" and "::union" appended, and
// the first label found gives the link of its topic. Then a link that is itself a
// label is replaced by the link of its topic. Anything else stays as it is.
fw::String ResolveGatheredLink(const fw::VectorMap<fw::String, fw::String>& labelTopicMap, fw::String link);

} // namespace talvex
