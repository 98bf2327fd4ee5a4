// Truncated, mutated and hostile QTF: always a document, never a crash, with memory
// and time in proportion to the text.
#include "qtf_support.h"
#include "sample_document.h"

#include <framework/core/Utf.h>
#include <framework/draw/Drawing.h>
#include <framework/richtext/EncodeHtml.h>
#include <framework/richtext/ParseQtf.h>
#include <framework/richtext/Print.h>

#include <gtest/gtest.h>
#include <testing/Cost.h>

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
			case 1:
				if(at < text.size())
					text.erase(at, 1 + random() % 16);
				break;
			default:
				if(at < text.size())
					text[at] = alphabet[random() % (sizeof(alphabet) - 1)];
				break;
			}
		}
		SCOPED_TRACE(round);
		ExpectSound(ParseQTF(text));
	}
}

// Whatever the reader made of a text can be written as HTML and printed.
TEST(QtfRobustness, MutatedTopicsEncodeAndPrint)
{
	const char alphabet[] = "[]{}:&`@$_-|^!%;*/0123456789 \1\n\x80\xc3";
	std::mt19937 random(1215);
	for(int round = 0; round < 150; round++) {
		String text = sample::kTopic;
		for(int e = 0; e < 6; e++) {
			size_t at = random() % text.size();
			text[at] = alphabet[random() % (sizeof(alphabet) - 1)];
		}
		SCOPED_TRACE(round);
		RichText t = ParseQTF(text);
		Index<String> css;
		EXPECT_FALSE(EncodeHtml(t, css, {}, {}, "", "page.html").empty() && !t.IsEmpty());
		DrawingDraw w(3968, 6074, true);
		EXPECT_GE(Print(w, t, Rect(0, 0, 3968, 6074)), 1);
	}
}

namespace {

struct Hostile {
	const char* why;
	String text;
};

// Texts of about `n` bytes shaped to make a careless reader, writer or printer do
// work or take memory out of proportion to them.
std::vector<Hostile> HostileTexts(size_t n)
{
	auto repeat = [](const String& piece, size_t times) {
		String s;
		for(size_t i = 0; i < times; i++)
			s += piece;
		return s;
	};
	String faces;
	for(size_t i = 0; i < 2000; i++)
		faces += "[!face" + std::to_string(i) + "! x]";
	String link = String(n / 2, 'x');
	return {
		{"deep brackets", repeat("[ ", n / 2) + "x"},
		{"closing brackets only", String(n, ']') + "x"},
		{"a long link over many runs", "[^" + link + "^ " + repeat("[* a][/ b]", n / 20) + "]"},
		{"a long link broken by runs without it", "[^" + link + "^ " + repeat("[^^ a]b", n / 14) + "]"},
		{"many tab stops", "[" + repeat("~1000", n / 5) + " x]"},
		{"tables opened and never closed", repeat("{{1 ", n / 4)},
		{"many cells", "{{1:1 " + repeat("::", n / 2) + "}}"},
		{"an endless code list", "[" + String(n, '*')},
		{"a raw block never closed", "\1" + String(n, '[')},
		{"distinct face names", faces},
		{"huge spaces", "[b1000000a1000000 " + repeat("&", n / 100) + "]"},
		{"a cell of huge spaces", "{{1 [b1000000;H1000000 " + repeat("&", n / 100) + "]}}"},
		{"huge numbers", "[+99999999999999999999l-99999999999999999999 x]@@image:99999999999999999999&9 "},
	};
}

} // namespace

TEST(QtfRobustness, HostileShapesStayInProportion)
{
	for(const Hostile& c : HostileTexts(200000)) {
		SCOPED_TRACE(c.why);
		ExpectSound(ParseQTF(c.text));
	}
	// What the reader makes of them is written as HTML of a size in proportion, and printed.
	for(const Hostile& c : HostileTexts(20000)) {
		SCOPED_TRACE(c.why);
		RichText t = ParseQTF(c.text);
		Index<String> css;
		EXPECT_LT(EncodeHtml(t, css, {}, {}, "", "page.html").size(), 400 * c.text.size() + 100000);
		DrawingDraw w(3968, 6074, true);
		int pages = Print(w, t, Rect(0, 0, 3968, 6074));
		EXPECT_GE(pages, 1);
		EXPECT_LE(pages, int(3 * c.text.size())); // a space is at most a page
	}
}

TEST(QtfRobustness, UnterminatedCodeListsReadInLinearWork)
{
	// Each "[" begins a code list that finds no ending space, so every one of them is
	// literal text; a reader that scans each list to the end afresh looks at bytes in
	// the square of the text.
	struct Row {
		const char* piece;
		const char* why;
	} rows[] = {
		{"[a", "codes"},
		{"[", "brackets alone"},
		{"[!a", "a face name never closed"},
		{"[Ia", "an index entry never closed"},
		{"[I[", "index entries that each close the one before"},
		{"[:`", "labels whose closing colons are escaped"},
		{"[~-", "tab stops"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.why);
		const String piece = row.piece;
		auto read = [&](size_t times) {
			String text;
			for(size_t i = 0; i < times; i++)
				text += piece;
			detail::QtfReadWork work;
			RichText t = ParseQTF(text, work);
			EXPECT_EQ(t.GetPartCount(), 1);
			EXPECT_EQ(work.passed, text.size()); // one reading
			EXPECT_LE(work.scanned, 6 * text.size());
			return double(work.scanned);
		};
		constexpr size_t kTimes = 10000;
		const double small = read(kTimes);
		read(2 * kTimes);
		EXPECT_LT(read(4 * kTimes) / small, 4.2);
	}
}

// A long code reference, the largest documents read: signatures of linked and formatted
// pieces, descriptions, parameter lines with tab stops and a table now and then. The
// memory reading it touches stays under 11 bytes per byte of text (it is about 10): a
// page first touched costs more than reading the text it holds. Text runs of 136 bytes
// in a list of paragraphs that doubles as it grows took 13.
TEST(QtfRobustness, AReferenceDocumentTakesMemoryInProportionToItsText)
{
	String text = "[l288;i1121;b17;O9;~~~.1408;2 $$7,0#10431211400427159095818037425705:param]"
				  "[2 $$0,0#00000000000000000000000000000000:Default]\n[{_}%EN-US \n";
	for(int m = 0; text.size() < (4u << 20); m++) {
		const String name = "Member" + std::to_string(m);
		if(m % 12 == 0)
			text += "[ {{10000@1 [s0; [* Members from " + std::to_string(m) + "]]}}&]\n";
		text += "[s0;:Upp`:`:Ctrl`:`:" + name + "`(int`): [@(0.0.255) void]_[* " + name +
		        "]([@(0.0.255) int]_[*@3 n], [_^topic`:`/`/Core`/src`/String`$en`-us^ String]_[*@3 s])&]\n"
		        "[s0; Sets [%-*@3 n] of the control and returns `*this; see [^topic`:`/`/CtrlCore`/src`/Ctrl`$en`-us^ "
		        "Ctrl] for the rest.&]\n[s7; [%-*C@3 n]-|the number.&]\n[s7; [%-*C@3 s]-|its text.&]\n";
	}
#if defined(__SANITIZE_ADDRESS__)
	constexpr int64 kSlack = 4; // red zones and the quarantine of freed blocks
#else
	constexpr int64 kSlack = 1;
#endif
	const int64 before = fw::testing::PeakResidentBytes();
	RichText t = ParseQTF(text);
	const int64 growth = fw::testing::PeakResidentBytes() - before;
	EXPECT_GT(t.GetPartCount(), 40000);
	EXPECT_LT(growth, 11 * kSlack * int64(text.size())) << growth / int64(text.size()) << " bytes per byte of text";
}
