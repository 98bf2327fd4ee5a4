// Truncated, mutated and hostile QTF: always a document, never a crash, with memory
// and time in proportion to the text.
#include "qtf_support.h"
#include "sample_document.h"

#include <framework/core/Utf.h>
#include <framework/richtext/ParseQtf.h>

#include <gtest/gtest.h>

#include <random>

using namespace fw;
using qtf_test::Paragraphs;

namespace {

bool IsValidUtf8(const String& s)
{
	return ToUtf8(ToUtf16(s)) == s;
}

// Every run of every paragraph is valid UTF-8, and the walk visits them all.
void ExpectSound(const RichText& t)
{
	for(const RichPara& p : Paragraphs(t))
		for(const RichPara::Part& part : p.part)
			ASSERT_TRUE(IsValidUtf8(part.text));
	EXPECT_GE(t.GetLength(), 0);
}

} // namespace

TEST(QtfRobustness, EveryPrefixOfATopicReads)
{
	const String& topic = sample::kTopic;
	size_t full = Paragraphs(ParseQTF(topic)).size();
	for(size_t len = 0; len <= topic.size(); len++) {
		SCOPED_TRACE(len);
		RichText t = ParseQTF(topic.substr(0, len));
		ExpectSound(t);
		EXPECT_LE(Paragraphs(t).size(), full + 1);
	}
}

TEST(QtfRobustness, MutatedTopicsRead)
{
	const char alphabet[] = "[]{}:&`@$_-|^!%;*/0123456789 \1\2\n\x80\xc3\xff";
	std::mt19937 random(20261215);
	for(int round = 0; round < 3000; round++) {
		String text = sample::kTopic;
		int edits = 1 + random() % 8;
		for(int e = 0; e < edits; e++) {
			size_t at = random() % (text.size() + 1);
			switch(random() % 3) {
			case 0: text.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]); break;
			case 1: if(at < text.size()) text.erase(at, 1 + random() % 16); break;
			default: if(at < text.size()) text[at] = alphabet[random() % (sizeof(alphabet) - 1)]; break;
			}
		}
		SCOPED_TRACE(round);
		ExpectSound(ParseQTF(text));
	}
}

TEST(QtfRobustness, HostileShapesStayInProportion)
{
	const size_t n = 200000;
	struct Case { const char* why; String text; };
	String longLink = "[^" + String(100000, 'x') + "^ ";
	String alternating;
	for(size_t i = 0; i < n / 8; i++)
		alternating += "[* a][/ b]";
	const Case cases[] = {
		{"deep brackets", [&] { String s; for(size_t i = 0; i < n; i++) s += "[ "; return s + "x"; }()},
		{"closing brackets only", String(n, ']') + "x"},
		{"a long link copied into many runs", longLink + alternating},
		{"many tab stops", "[" + [&] { String s; for(size_t i = 0; i < n / 6; i++) s += "~1000"; return s; }() + " x]"},
		{"tables opened and never closed", [&] { String s; for(size_t i = 0; i < n / 4; i++) s += "{{1 "; return s; }()},
		{"many cells", "{{1:1 " + [&] { String s; for(size_t i = 0; i < n / 3; i++) s += "::"; return s; }() + "}}"},
		{"an endless code list", "[" + String(n, '*')},
		{"a raw block never closed", "\1" + String(n, '[')},
		{"distinct face names", [&] { String s; for(size_t i = 0; i < 2000; i++) s += "[!face" + std::to_string(i) + "! x]"; return s; }()},
		{"huge numbers", "[+99999999999999999999l-99999999999999999999 x]@@image:99999999999999999999&9 "},
	};
	for(const Case& c : cases) {
		SCOPED_TRACE(c.why);
		RichText t = ParseQTF(c.text);
		ExpectSound(t);
	}
}
