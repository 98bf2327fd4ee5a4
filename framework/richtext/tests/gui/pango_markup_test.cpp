/*
 * Tests QtfToPangoMarkup three ways. A table of QTF inputs is checked against exact markup. Bold
 * text must reach Pango as a weight attribute over the right bytes. Every prefix and random edit
 * of a sample must still parse under pango_parse_markup.
 */
#include <framework/richtext/PangoMarkup.h>

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <random>

using namespace fw;
using namespace std::string_literals;

namespace {

bool ParsesAsMarkup(const String& markup)
{
	// Length -1 reads up to the terminating NUL, and no outputs are requested; the error is freed
	// whenever Pango sets one.
	GError* error = nullptr;
	bool ok = pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, &error);
	if(error)
		g_error_free(error);
	return ok;
}

} // namespace

TEST(QtfToPangoMarkup, RendersTheBoxSubset)
{
	struct Row { String qtf; String markup; };
	// Text between \1 bytes is taken as is, so brackets and & inside it appear literally, with &
	// escaped as &amp; rather than turned into a line break.
	const Row rows[] = {
		{"plain text", "plain text"},
		{"a&b", "a\nb"},
		{"[* bold] and [/ italic] and [_ under]", "<b>bold</b> and <i>italic</i> and <u>under</u>"},
		{"[*/_ all]", "<b><i><u>all</u></i></b>"},
		{"[* a [/ b] c]", "<b>a <i>b</i> c</b>"},
		{"[* a&b]", "<b>a\nb</b>"},                       // a bracket may span paragraphs
		{"[* x]  y", "<b>x</b>  y"},                       // only one space ends the code list
		{"[ x]", "x"},                                     // empty code list
		{"[* unclosed", "<b>unclosed</b>"},
		{"stray] end", "stray end"},
		{"`[`* x`]`&", "[* x]&amp;"},
		{"``", "`"},
		{"end`", "end`"},
		{"\1a[* x]&b\1[* y]", "a[* x]&amp;b<b>y</b>"},    // raw block, then markup again
		{"\1raw to the end [", "raw to the end ["},
		{"x\0[* y]"s, "x"},                                 // byte 0 ends the text
		{"a \nb\tc", "a bc"},                              // control bytes are dropped
		{"<&>'\"", "&lt;\n&gt;&apos;&quot;"},
		{"[@3 red] x", "[@3 red] x"},                      // unsupported codes are shown literally
		{"[* a [@3 b] c]", "<b>a [@3 b] c</b>"},
		{"[*", "[*"},                                      // no space: not a bracket
		{"bad \xff byte", "bad \xef\xbf\xbd byte"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.qtf);
		EXPECT_EQ(QtfToPangoMarkup(row.qtf), row.markup);
	}
}

TEST(QtfToPangoMarkup, FormattingReachesPango)
{
	char* text = nullptr;
	PangoAttrList* attrs = nullptr;
	// "a[* b]c" gives the text "abc", so bold must cover exactly the byte range [1, 2).
	ASSERT_TRUE(pango_parse_markup(QtfToPangoMarkup("a[* b]c").c_str(), -1, 0, &attrs, &text, nullptr, nullptr));
	EXPECT_STREQ(text, "abc");
	PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
	bool boldB = false;
	do {
		int start, end;
		pango_attr_iterator_range(it, &start, &end);
		auto* weight = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT));
		// Any weight at or above PANGO_WEIGHT_BOLD counts; ranges without a weight attribute are
		// passed over.
		if(weight && weight->value >= PANGO_WEIGHT_BOLD) {
			EXPECT_EQ(start, 1);
			EXPECT_EQ(end, 2);
			boldB = true;
		}
	} while(pango_attr_iterator_next(it));
	EXPECT_TRUE(boldB);
	pango_attr_iterator_destroy(it);
	pango_attr_list_unref(attrs);
	g_free(text);
}

// Whatever the box is handed, the label gets markup that Pango accepts.
TEST(QtfToPangoMarkup, AnyInputGivesValidMarkup)
{
	const String sample = "Serial [* 12&34] [/ `[x`]] \1raw [ & \1[_ u] [@3 c] caf\xc3\xa9 ]]` end";
	// Cutting at every length lands inside brackets, escapes, raw blocks and the two-byte é, so
	// truncated input of each kind is covered.
	for(size_t len = 0; len <= sample.size(); len++) {
		SCOPED_TRACE(len);
		EXPECT_TRUE(ParsesAsMarkup(QtfToPangoMarkup(sample.substr(0, len))));
	}
	const char alphabet[] = "[]*/_&`\1\2\n <>'\"a\xc3\xa9\xff@";
	// A fixed seed repeats the same edits on every run.
	std::mt19937 rng(12345);
	for(int round = 0; round < 2000; round++) {
		String text = sample;
		// Each round makes 1 to 8 edits. An edit inserts a character of the alphabet, erases one,
		// or overwrites one with any byte. sizeof - 1 leaves out the alphabet's terminating NUL,
		// and erase and overwrite do nothing at the end of the text.
		int edits = 1 + rng() % 8;
		for(int e = 0; e < edits; e++) {
			size_t at = rng() % (text.size() + 1);
			switch(rng() % 3) {
			case 0: text.insert(at, 1, alphabet[rng() % (sizeof(alphabet) - 1)]); break;
			case 1: if(at < text.size()) text.erase(at, 1); break;
			case 2: if(at < text.size()) text[at] = static_cast<char>(rng() % 256); break;
			}
		}
		SCOPED_TRACE(text);
		ASSERT_TRUE(ParsesAsMarkup(QtfToPangoMarkup(text)));
	}
}
