#pragma once
// TopicGatherer: collects topic documents from package folders by following links
// from a root topic, and writes them as linked HTML pages or as one PDF file.
//
// A tree of topics: root folders, each holding package folders, each holding group
// folders GROUP.tpp, each holding topic files TOPIC.tpp (see framework/topic/Topic.h).
// The owner fills `rootFolders` (and `docTitle`, and `escapeMap` if it wants one),
// calls LoadTopics, then ExportHtml or ExportPdf. The maps only grow: nothing clears
// them, so loading or exporting again appends.
#include <framework/core/String.h>
#include <framework/core/VectorMap.h>
#include <framework/html/Html.h>
#include <framework/topic/Topic.h>

#include <functional>
#include <vector>

namespace talvex {

// Progress of a long operation: called with the step, counted from 1, and the number
// of steps; answering true cancels. An empty gate never cancels.
template <class A, class B>
using Gate2 = std::function<bool(A, B)>;

class TopicGatherer {
public:
	std::vector<fw::String> rootFolders;
	fw::String currentFolder;                            // the root folder being scanned
	fw::VectorMap<fw::String, fw::String> escapeMap;     // handed to the HTML encoder
	fw::VectorMap<fw::String, fw::String> linkMap;       // link or label -> HTML target
	fw::VectorMap<fw::String, fw::String> anchorMap;     // label -> anchor name
	fw::VectorMap<fw::String, fw::String> labelTopicMap; // label -> link of its topic
	fw::VectorMap<fw::String, fw::Topic> topics;         // gathered, by link, in order
	fw::String docTitle;                                 // title of the whole set
	fw::String rootLink;

	// Scans every root folder for labels and, right after the first one, gathers the
	// root topic and every topic reached from it by links. The root topic is found by
	// its link, so it must lie in a root folder in the package / group / topic layout.
	// False when cancelled or at the first root folder that does not exist (what was
	// done before stays); true otherwise, also with no root folders.
	bool LoadTopics(const fw::String& rootTopicPath, Gate2<int, int> progress = {});

	// Adds (label, link) to labelTopicMap for every labelled paragraph of every topic
	// file below `folder`; symbolic links are not followed. Unreadable files add nothing.
	void ScanTopicFolders(const char* folder);

	// Gathers the topic and, depth first, every topic its text links to, each once per
	// link text; a "topic://" link to a label stands for its topic, without the label.
	// Answers the topic's page name, or "index.html" when it has no file or an empty
	// text (it is then not stored); `title` gets the topic's title.
	fw::String CollectLinkedTopics(const char* link, fw::String& title);
	fw::String CollectLinkedTopics(const char* link);

	// The existing topic file that the link names, looked for below currentFolder and
	// then below every other root folder in order, reached without following a symbolic
	// link (a linked package folder, group folder or topic file is not there); empty
	// when there is none, and for a link whose parts would lead out of the root folder
	// ("..").
	fw::String TopicFilePath(const char* link);

	int FindTopic(const fw::String& link) const { return topics.Find(link); }
	fw::Topic& TopicAt(int i) { return topics[i]; }
	// Appends an empty topic under the link, also when the link is already there.
	fw::Topic& AddTopic(const fw::String& link) { return topics.Add(link); }

	// Replaces `folder` with one page per gathered topic: the root topic's page is
	// "index.html", the others are named by TopicHtmlFileName. Links between topics and
	// to labels (also as topic link + "#" + label) become links between the pages, to
	// the labels' anchors. The folder is told by what it resolves to: every spelling of
	// the file system's root writes nothing (and answers true). The folder is wiped
	// first; a symbolic link inside it is removed, never followed, and neither is a
	// link as the folder itself. A folder that is or holds a root folder or the root
	// topic's file, and an existing file in the folder's place, are refused: nothing is
	// deleted or written and the answer is false. Pages whose name would leave the
	// folder are not written. False also when cancelled (the pages before stay); a
	// page that cannot be written is left out.
	bool ExportHtml(const char* folder, Gate2<int, int> progress = {});
	// Writes page i; linkMap must hold the pages of the topics first (ExportHtml does).
	void ExportTopicPage(int i, fw::String folder, fw::String keywords);
	fw::String QtfToHtml(const char* qtf, fw::Index<fw::String>& styles,
	                     const fw::VectorMap<fw::String, fw::String>& links,
	                     const fw::VectorMap<fw::String, fw::String>& labels, const fw::String& folder,
	                     const fw::String& pageName);

	// Prints every topic whose text differs from those of all topics before it into one
	// PDF file of 612 x 792 pt pages, each topic from a new page. False when cancelled;
	// nothing is written then and an existing file stays. The file is written as
	// SaveFile writes (whole, or an existing file stays as it was); one that cannot be
	// written (a missing or read-only folder, a read-only file) is not reported: the
	// answer is true all the same.
	bool ExportPdf(const char* path, Gate2<int, int> progress = {});

private:
	fw::String rootTopicFile; // as LoadTopics was given it; an export never wipes it
};

// `content` in a full-width table with a solid 1-pixel border of the colour given as
// hexadecimal text (anything after the colour is added to the style as it stands).
fw::Htmls BorderedBox(const fw::Htmls& content, const fw::String& borderColor, fw::Color background);

} // namespace talvex
