/*
 * Both walks return false from every visit, so the whole text is walked; the link walk passes each
 * link through ResolveGatheredLink before FindAdd drops repeats.
 */
#include <Talvex/topics/TopicIterators.h>

namespace talvex {

using namespace fw;

bool ScanTopicIterator::operator()(int, const RichPara& para)
{
	if(!para.format.label.IsEmpty())
		labelTopicMap->Add(para.format.label, link);
	return false;
}

String ResolveGatheredLink(const VectorMap<String, String>& labelTopicMap, String link)
{
	// The second lookup also sees a link the first step produced, so a topic link that is itself a
	// key is replaced once more.
	if(!link.empty() && link[0] == ':')
		for(const char* suffix : {"", "::class", "::struct", "::union"})
			if(int i = labelTopicMap.Find(link + suffix); i >= 0) {
				link = labelTopicMap[i];
				break;
			}
	if(int i = labelTopicMap.Find(link); i >= 0)
		link = labelTopicMap[i];
	return link;
}

bool GatherLinkIterator::operator()(int, const RichPara& para)
{
	for(const RichPara::Part& part : para.part)
		if(!part.format.link.IsEmpty())
			links.FindAdd(ResolveGatheredLink(*labelTopicMap, part.format.link));
	return false;
}

} // namespace talvex
