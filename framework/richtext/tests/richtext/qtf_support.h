#pragma once
// Helpers of the rich-text tests: the paragraphs of a document in walking order.
#include <framework/richtext/ParseQtf.h>

#include <vector>

namespace qtf_test {

inline std::vector<fw::RichPara> Paragraphs(const fw::RichText& text)
{
	struct Collect : fw::RichTxt::Iterator {
		std::vector<fw::RichPara> paras;
		bool operator()(int, const fw::RichPara& p) override
		{
			paras.push_back(p);
			return false;
		}
	} collect;
	text.Iterate(collect);
	return collect.paras;
}

// The paragraphs' texts joined by "|".
inline fw::String Texts(const fw::RichText& text)
{
	fw::String out;
	bool first = true;
	for(const fw::RichPara& p : Paragraphs(text)) {
		if(!first)
			out += '|';
		out += p.GetText();
		first = false;
	}
	return out;
}

} // namespace qtf_test
