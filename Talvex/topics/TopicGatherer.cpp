#include <Talvex/topics/TextMatch.h>
#include <Talvex/topics/TopicGatherer.h>
#include <Talvex/topics/TopicIterators.h>
#include <Talvex/topics/TopicNames.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FolderAt.h>
#include <framework/core/FindFile.h>
#include <framework/core/Path.h>
#include <framework/richtext/ParseQtf.h>
#include <framework/topic/TopicLink.h>

#include <sys/stat.h>

namespace talvex {

using namespace fw;

namespace {

// A link to a label gathers the label's topic: the page of the topic holds the label
// as an anchor, so the topic is stored and written once, under its link without label.
String WithoutLabel(const String& link)
{
	return TextStartsWith(link, "topic://") ? link.substr(0, link.find('#')) : link;
}

// An entry that is not a folder at `relative` below the root folder, reached without
// following a symbolic link: like the scan, gathering stays inside the root folders,
// whatever package folders, group folders or topic files link to.
bool IsTopicFileBelow(const String& root, const String& relative)
{
	Fd folder(OpenFolder(root));
	struct stat st;
	return folder && StatBeneath(folder.Get(), relative, st) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

} // namespace

bool TopicGatherer::LoadTopics(const String& rootTopicPath, Gate2<int, int> progress)
{
	rootLink = PathToTopicLink(rootTopicPath);
	rootTopicFile = rootTopicPath;
	const int n = int(rootFolders.size());
	for(int i = 0; i < n; i++) {
		if(progress && progress(i + 1, n))
			return false;
		currentFolder = rootFolders[i];
		if(!DirectoryExists(currentFolder))
			return false;
		ScanTopicFolders(currentFolder.c_str());
		// Gathering runs once, after the first root folder: labels of later root
		// folders are not known to it.
		if(i == 0)
			CollectLinkedTopics(rootLink.c_str());
	}
	return true;
}

void TopicGatherer::ScanTopicFolders(const char* folder)
{
	// FindFile never reports a symbolic link as a folder, and linked topic files are
	// passed over: the scan stays in the tree, wherever the links point.
	for(FindFile package(AppendFileName(folder, "*.*")); package; package.Next()) {
		if(!package.IsFolder())
			continue;
		for(FindFile group(AppendFileName(package.GetPath(), "*.tpp")); group; group.Next()) {
			if(!group.IsFolder())
				continue;
			for(FindFile file(AppendFileName(group.GetPath(), "*.tpp")); file; file.Next()) {
				if(!file.IsFile() || file.IsSymLink())
					continue;
				ScanTopicIterator labels(&labelTopicMap);
				labels.link = TopicLinkString(package.GetName(), GetFileTitle(group.GetName()),
				                              GetFileTitle(file.GetName()));
				ParseQTF(ReadTopicFile(file.GetPath()).text).Iterate(labels);
			}
		}
	}
}

String TopicGatherer::CollectLinkedTopics(const char* link)
{
	String title;
	return CollectLinkedTopics(link, title);
}

String TopicGatherer::CollectLinkedTopics(const char* link, String& title)
{
	// Depth-first pre-order as a recursion over the links would give it, with the links
	// still to follow kept on an explicit stack: a long chain of topics must not grow
	// the call stack.
	struct Pending {
		Index<String> links;
		int next = 0;
	};
	std::vector<Pending> stack;
	// Stores the topic under its link without label unless it is there already or has
	// no text, and queues its links; false when nothing was stored.
	auto gather = [&](const String& linkText, String* titleOut) {
		const String key = WithoutLabel(linkText);
		if(int i = FindTopic(key); i >= 0) {
			if(titleOut)
				*titleOut = TopicAt(i).title;
			return false;
		}
		Topic topic = ReadTopicFile(TopicFilePath(key.c_str()));
		if(titleOut)
			*titleOut = topic.title;
		if(topic.text.empty())
			return false;
		// Stored before its links are followed, so that cycles end.
		const String& text = topics.Add(key, std::move(topic)).text;
		GatherLinkIterator links(&labelTopicMap);
		ParseQTF(text).Iterate(links);
		stack.push_back({std::move(links.links)});
		return true;
	};

	const String root = WithoutLabel(link ? link : "");
	if(!gather(root, &title) && FindTopic(root) < 0)
		return "index.html";
	while(!stack.empty()) {
		Pending& top = stack.back();
		if(top.next >= top.links.GetCount()) {
			stack.pop_back();
			continue;
		}
		const String next = top.links[top.next++];
		gather(next, nullptr); // may grow the stack: `top` is not used after this
	}
	return TopicHtmlFileName(root.c_str());
}

String TopicGatherer::TopicFilePath(const char* link)
{
	const TopicLink t = ParseTopicLink(link);
	const String relative = AppendFileName(AppendFileName(t.package, t.group + ".tpp"), t.topic + ".tpp");
	// Link texts come from the documents: they must not lead out of the root folders.
	if(!StaysInsideFolder(relative))
		return String();
	if(IsTopicFileBelow(currentFolder, relative))
		return AppendFileName(currentFolder, relative);
	for(const String& root : rootFolders) {
		if(root == currentFolder)
			continue;
		if(IsTopicFileBelow(root, relative))
			return AppendFileName(root, relative);
	}
	return String();
}

} // namespace talvex
