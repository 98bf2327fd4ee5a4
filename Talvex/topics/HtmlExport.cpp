#include <Talvex/topics/ExportFolder.h>
#include <Talvex/topics/TextMatch.h>
#include <Talvex/topics/TopicGatherer.h>
#include <Talvex/topics/TopicNames.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>
#include <framework/richtext/EncodeHtml.h>
#include <framework/richtext/ParseQtf.h>

#include <algorithm>
#include <cstring>

namespace talvex {

using namespace fw;

namespace {

const Color kPageColor(210, 217, 210);

const char kLinkStyles[] =
	"a.l1         { text-decoration:none; font-size: 8pt; font-family: sans-serif; font-weight: normal; }\n"
	"a.l1:link    { color:#000000; }\n"
	"a.l1:visited { color:#000080; }\n"
	"a.l1:hover   { color:#9933CC; }\n"
	"a.l1:active  { color:#000000; }\n"
	"a.l2         { text-decoration:none; font-size: 12pt; font-family: sans-serif; font-variant: small-caps; }\n"
	"a.l2:link    { color:#0066FF; }\n"
	"a.l2:visited { color:#FF6600; }\n"
	"a.l2:hover   { color:#BC0624; }\n"
	"a.l2:active  { color:#BC0024; }\n";

// A TABLE with no border, spacing or padding.
HtmlTag PackedTable()
{
	HtmlTag table("TABLE");
	table.Border(0).CellSpacing(0).CellPadding(0);
	return table;
}

} // namespace

Htmls BorderedBox(const Htmls& content, const String& borderColor, Color background)
{
	HtmlTag box = PackedTable();
	box.BgColor(background).Width("100%").Style("border-style: solid; border-width: 1px; border-color: #" + borderColor + ";");
	return box(HtmlTag("TR")(HtmlTag("TD")(content)));
}

bool TopicGatherer::ExportHtml(const char* folderPath, Gate2<int, int> progress)
{
	// Told by the folder it resolves to, not by its spelling ("/tmp/.." is "/"), with a
	// link as the folder itself kept: DeleteFolderDeep removes it without following it.
	const String folder = detail::ResolveOutputFolder(folderPath ? folderPath : "");
	// The file system's root is never wiped.
	const bool named = !folder.empty() && folder != "/";
	// Nor a file, nor a folder that holds the topics being exported.
	std::vector<String> sources = rootFolders;
	if(!rootTopicFile.empty())
		sources.push_back(rootTopicFile);
	if(named && (detail::IsOtherThanFolderOrLink(folder) || detail::HoldsAnyOf(folder, sources)))
		return false;
	if(named) {
		DeleteFolderDeep(folder);
		DirectoryCreate(folder);
	}
	// Pages go only into a real folder: where a link could not be removed, what it
	// points to is left alone.
	const bool writable = named && RealDirectoryExists(folder);

	for(int i = 0; i < topics.GetCount(); i++) {
		const String& key = topics.GetKey(i);
		linkMap.Add(key, key == rootLink                    ? String("index.html")
		                 : !TextStartsWith(key, "topic://") ? key
		                                                    : TopicHtmlFileName(key.c_str()));
	}
	for(int i = 0; i < labelTopicMap.GetCount(); i++) {
		const String& label = labelTopicMap.GetKey(i);
		String anchor = label;
		std::transform(anchor.begin(), anchor.end(), anchor.begin(),
		               [](char c) { return char(AnchorChar((unsigned char)c)); });
		const String& topicLink = labelTopicMap[i];
		const int page = linkMap.Find(topicLink);
		const String target = (page >= 0 ? linkMap[page] : String()) + "#" + anchor;
		linkMap.Add(label, target);
		for(const char* suffix : {"::struct", "::class", "::union"})
			if(TextEndsWith(label, suffix))
				linkMap.Add(label.substr(0, label.size() - strlen(suffix)), target);
		// A link to the label through its topic goes to the label's anchor too (the
		// encoder would append the label itself, which names no anchor).
		if(page >= 0)
			linkMap.Add(topicLink + "#" + label, target);
		anchorMap.Add(label, anchor);
	}

	const int n = topics.GetCount();
	for(int i = 0; i < n; i++) {
		if(progress && progress(i + 1, n))
			return false;
		if(writable)
			ExportTopicPage(i, folder, "");
	}
	return true;
}

void TopicGatherer::ExportTopicPage(int i, String folder, String keywords)
{
	const Topic& topic = topics[i];
	const String& pageName = linkMap[i];
	// Names come from link texts: a page must not land outside the folder.
	if(!StaysInsideFolder(pageName))
		return;

	Index<String> styles;
	const Htmls body(QtfToHtml(topic.text.c_str(), styles, linkMap, anchorMap, folder, pageName));
	const Htmls box = BorderedBox(body, "6E89AE;padding: 10px;", White());

	const Htmls contentRow = HtmlTag("TR")(HtmlTag("TD").VAlign("TOP").Width("100%").BgColor(kPageColor)(box));
	const Htmls spacerRow = HtmlTag("TR")(HtmlTag("TD").ColSpan(3).BgColor(kPageColor).Height(6));
	const Htmls mainTable = PackedTable().Width("100%")(spacerRow + contentRow);
	const Htmls content = PackedTable().Width("100%")(HtmlTag("TR")(HtmlTag("TD").ColSpan(3))) + mainTable;

	String title = topic.title.empty() ? docTitle : topic.title;
	if(title != docTitle)
		title += " :: " + docTitle;
	const String headExtra = "<META NAME=\"keywords\" CONTENT=\"" + keywords +
	                         "\"><META name=\"robots\" content=\"index,follow\">";
	HtmlTag page = HtmlHeader(title, AsCss(styles) + kLinkStyles, headExtra);
	page.BgColor(kPageColor).ALink(Color(128, 0, 0)).Link(Color(0, 0, 0)).VLink(Color(0, 0, 128));

	SaveFile(AppendFileName(folder, pageName),
	         "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n" + page(content).ToString());
}

String TopicGatherer::QtfToHtml(const char* qtf, Index<String>& styles, const VectorMap<String, String>& links,
                                const VectorMap<String, String>& labels, const String& folder,
                                const String& pageName)
{
	return EncodeHtml(ParseQTF(qtf), styles, links, labels, folder, pageName, Zoom(8, 40), escapeMap, 40);
}

} // namespace talvex
