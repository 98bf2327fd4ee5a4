#include "qtf_support.h"
#include "sample_document.h"

#include <framework/draw/Font.h>
#include <framework/richtext/ParseQtf.h>

#include <gtest/gtest.h>

using namespace fw;
using namespace std::string_literals;
using qtf_test::Paragraphs;
using qtf_test::Texts;

namespace {

// The first part of the only (or first) paragraph.
RichPara::Part FirstPart(const String& qtf)
{
	std::vector<RichPara> paras = Paragraphs(ParseQTF(qtf));
	if(paras.empty() || paras[0].part.empty()) {
		ADD_FAILURE() << "no text in " << qtf;
		return {};
	}
	return paras[0].part[0];
}

RichPara::Format FirstFormat(const String& qtf)
{
	std::vector<RichPara> paras = Paragraphs(ParseQTF(qtf));
	if(paras.empty()) {
		ADD_FAILURE() << "no paragraph in " << qtf;
		return {};
	}
	return paras[0].format;
}

} // namespace

TEST(ParseQTF, BytesAndEscapes)
{
	struct Row {
		String qtf;
		String texts;
	};
	const Row rows[] = {
		{"`[a`]", "[a]"}, // no bracket opened
		{"\1a[x]\1[* bold]", "a[x]bold"},
		{"``", "`"},
		{"a \nb", "a b"}, // the line break goes, the space stays
		{"x\0y"s, "x"},
		{"a`", "a`"}, // nothing left to escape
		{"\1raw to the end [ & ]", "raw to the end [ & ]"},
		{"@$20AC;@$1F600;x", "\xe2\x82\xac\xf0\x9f\x98\x80x"},
		{"@$41B", "\xd0\x9b"},       // the ";" may be missing
		{"@$D800;", "\xef\xbf\xbd"}, // a surrogate is no character
		{"@$zz @", "@$zz @"},        // no digits: literal
		{"a_b-|c-d", "a\xc2\xa0"
	                 "b\tc-d"},
		{"bad \xff\xc3 bytes \xc3\xa9", "bad \xef\xbf\xbd\xef\xbf\xbd bytes \xc3\xa9"},
		{"lone + * = ~ | \" ' \\ : { } $ @ end", "lone + * = ~ | \" ' \\ : { } $ @ end"},
		{"a::b}}c", "a::b}}c"}, // outside a table
		{"{x} {{y", "{x} {{y"}, // no column widths: not a table
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.qtf);
		EXPECT_EQ(Texts(ParseQTF(row.qtf)), row.texts);
	}
	RichPara p = Paragraphs(ParseQTF("\1a[x]\1[* bold]"))[0];
	ASSERT_EQ(p.part.size(), 2u);
	EXPECT_FALSE(p.part[0].format.bold);
	EXPECT_TRUE(p.part[1].format.bold);
}

// Bytes 2-31 are gone before a backquote is read, in text, in arguments and in style
// names alike.
TEST(ParseQTF, ABackquoteEscapesTheNextByteThatIsNotIgnored)
{
	EXPECT_EQ(Texts(ParseQTF("a`\tb")), "ab");
	EXPECT_EQ(Texts(ParseQTF("a`\n[b")), "a[b");
	EXPECT_EQ(Texts(ParseQTF("a`\r\n&b")), "a&b");
	EXPECT_EQ(Texts(ParseQTF("a`\t")), "a`"); // nothing left to escape
	RichPara::Part link = FirstPart("[^a`\n:b^ t]");
	EXPECT_EQ(link.format.link, "a:b");
	EXPECT_EQ(link.text, "t");
	EXPECT_EQ(ParseQTF("[ $$1,0#0:a`\n]b]").GetStyle(1).name, "a]b");
}

TEST(ParseQTF, BracketsAndParagraphs)
{
	struct Row {
		String qtf;
		String texts;
	};
	const Row rows[] = {
		{"", ""},
		{"[s0; &]", ""}, // one empty paragraph
		{"[* a&b]", "a|b"},
		{"A&[P B]&C", "A|B|C"},
		{"[s0; x]", "x"},
		{"A&", "A"},
		{"[{_}%EN-US [s0; x&][s0; y", "x|y"}, // unclosed brackets at the end
		{"stray] end", "stray end"},
		{"[* x]  y", "x  y"}, // one space ends the code list
		{"[*", "[*"},         // no ending space: literal
		{"[^unterminated link", "[^unterminated link"},
		{"[s0; ]", ""},
		{"[* a]&[/ b]&", "a|b"},
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.qtf);
		EXPECT_EQ(Texts(ParseQTF(row.qtf)), row.texts);
	}
	EXPECT_EQ(Paragraphs(ParseQTF("")).size(), 0u);
	EXPECT_EQ(Paragraphs(ParseQTF("[s0; &]")).size(), 1u);
	EXPECT_EQ(Paragraphs(ParseQTF("[s0; ]")).size(), 1u);
	for(const RichPara& p : Paragraphs(ParseQTF("[* a&b]")))
		EXPECT_TRUE(p.part.at(0).format.bold);
	std::vector<RichPara> pages = Paragraphs(ParseQTF("A&[P B]&C"));
	ASSERT_EQ(pages.size(), 3u);
	EXPECT_FALSE(pages[0].format.newPage);
	EXPECT_TRUE(pages[1].format.newPage); // although its bracket closed before the "&"
	EXPECT_FALSE(pages[2].format.newPage);
	// An italic word closes last, so the paragraph keeps the bold it began in; a "["
	// that turns out to be literal text in that word changes none of it.
	for(const char* qtf : {"[* x[/ y]", "[* x[/ y[^z]"}) {
		SCOPED_TRACE(qtf);
		RichPara::Format f = FirstFormat(qtf);
		EXPECT_TRUE(f.bold);
		EXPECT_FALSE(f.italic);
	}
}

TEST(ParseQTF, CharacterCodes)
{
	RichPara::Part p = FirstPart("[^a`:b^2 t]");
	EXPECT_EQ(p.format.link, "a:b");
	EXPECT_EQ(p.format.height, 83);
	EXPECT_EQ(p.text, "t");

	struct Row {
		String codes;
		Color ink;
	};
	const Row colours[] = {
		{"@(128.0.255)", Color(128, 0, 255)},
		{"@(204)", Color(204, 204, 204)},
		{"@N", Color()},
		{"@4", Color(0, 128, 0)},
		{"@b", Color(0, 0, 128)},
		{"@W", Color(255, 255, 255)},
		{"@(300.-5.7)", Color(255, 0, 7)}, // components are clamped
	};
	for(const Row& row : colours) {
		SCOPED_TRACE(row.codes);
		EXPECT_EQ(FirstPart("[" + row.codes + " x]").format.ink, row.ink);
	}
	EXPECT_EQ(FirstPart("[$(255.220.200) x]").format.paper, Color(255, 220, 200));
	EXPECT_EQ(FirstPart("x").format.paper, Color());

	CharFormat f = FirstPart("[*/_-cd` x]").format;
	EXPECT_TRUE(f.bold && f.italic && f.underline && f.strikeout && f.capitals && f.dashed);
	EXPECT_EQ(f.script, CharFormat::SUPERSCRIPT);
	EXPECT_EQ(FirstPart("[, x]").format.script, CharFormat::SUBSCRIPT);

	struct Face {
		String codes;
		int face;
	};
	const Face faces[] = {
		{"A", Font::ARIAL},
		{"R", Font::ROMAN},
		{"C", Font::COURIER},
		{"G", Font::STDFONT},
		{"!Courier New!", Font::COURIER},
		{"!tahoma!", Font::FindFaceNameIndex("Tahoma")},
	};
	for(const Face& row : faces) {
		SCOPED_TRACE(row.codes);
		EXPECT_EQ(FirstPart("[" + row.codes + " x]").format.face, row.face);
	}
	EXPECT_EQ(FirstPart("x").format.face, Font::ARIAL);
	EXPECT_EQ(FirstPart("x").format.height, 100);

	for(int d = 0; d <= 9; d++)
		EXPECT_EQ(FirstPart("[" + std::to_string(d) + " x]").format.height, QtfHeightDigit(d));
	EXPECT_EQ(QtfHeightDigit(2), 83);
	EXPECT_EQ(QtfHeightDigit(9), 400);
	EXPECT_EQ(FirstPart("[+500 x]").format.height, 500);
	EXPECT_EQ(FirstPart("[+99999999999 x]").format.height, 4800);
	EXPECT_EQ(FirstPart("[*@7;4 x]").format.height, 133); // ";" keeps the 4 from the colour

	EXPECT_EQ(FirstPart("[%CS-CZ x]").format.language, "CS-CZ");
	EXPECT_EQ(FirstPart("[%- x]").format.language, "");
	EXPECT_EQ(FirstPart("[%% x]").format.language, "EN-US");
	EXPECT_EQ(FirstPart("[Icompiler, linker; x]").format.indexEntry, "compiler, linker");
	EXPECT_EQ(FirstPart("[^http`:`/`/a b^ x]").format.link, "http://a b"); // an argument may hold spaces
}

TEST(ParseQTF, ParagraphCodes)
{
	RichPara::Format f = FirstFormat("[O9;2 x]");
	EXPECT_EQ(f.bullet, 9);
	EXPECT_EQ(f.height, 83);
	f = FirstFormat("[ph2 x]");
	EXPECT_EQ(f.flags, "ph"); // the 2 is a height, not an argument
	EXPECT_EQ(f.height, 83);

	f = FirstFormat("[l288;r10;i1121;b17;a42;t246;H4;kKP x]");
	EXPECT_EQ(f.lm, 288);
	EXPECT_EQ(f.rm, 10);
	EXPECT_EQ(f.indent, 1121);
	EXPECT_EQ(f.before, 17);
	EXPECT_EQ(f.after, 42);
	EXPECT_EQ(f.tabSize, 246);
	EXPECT_EQ(f.ruler, 4);
	EXPECT_TRUE(f.keep && f.keepNext && f.newPage);

	struct Row {
		String codes;
		int align;
	};
	const Row aligns[] = {{"<", ParaFormat::LEFT}, {"=", ParaFormat::CENTER}, {">", ParaFormat::RIGHT}, {"#", ParaFormat::JUSTIFY}};
	for(const Row& row : aligns)
		EXPECT_EQ(FirstFormat("[" + row.codes + " x]").align, row.align) << row.codes;

	f = FirstFormat("[~~~.1408~>2000 x]");
	ASSERT_EQ(f.tabs.size(), 2u);
	EXPECT_EQ(f.tabs[0], (TabStop{1408, TabStop::LEFT, '.'}));
	EXPECT_EQ(f.tabs[1], (TabStop{2000, TabStop::RIGHT, 0}));

	EXPECT_EQ(FirstFormat("[s4;:1: 1. Definition&]").label, "1");
	EXPECT_EQ(FirstFormat("[:Upp`:`:String: x]").label, "Upp::String");
	EXPECT_EQ(FirstFormat("[s0;= [*8 QTF]&]").align, ParaFormat::CENTER);
}

// A style replaces the paragraph and the character format: a bracket around it that
// closes right after its text gives the paragraph none of its own codes back, as the end
// of the input closing it would not. Text after the styled bracket is in the outer format.
TEST(ParseQTF, AStyleReplacesTheFormatsOfTheBracketsAroundIt)
{
	const Color yellow(255, 220, 0);
	struct Row {
		String qtf;
		Color paper;
		int align;
	};
	const Row rows[] = {
		{"[$(255.220.0) [s0; x]]", Color(), ParaFormat::LEFT},
		{"[$(255.220.0) [s0; x]", Color(), ParaFormat::LEFT},
		{"[$(255.220.0);> [s0;= x]]&", Color(), ParaFormat::CENTER},
		{"[$(255.220.0) [ [s0; x]]]", Color(), ParaFormat::LEFT},
		{"[$(255.220.0) [s0; x] y]", yellow, ParaFormat::LEFT},
		{"[$(255.220.0) y [s0; x]]", yellow, ParaFormat::LEFT}, // an inline style lends paragraph codes only
	};
	for(const Row& row : rows) {
		SCOPED_TRACE(row.qtf);
		RichPara::Format f = FirstFormat(row.qtf);
		EXPECT_EQ(f.paper, row.paper);
		EXPECT_EQ(f.align, row.align);
	}
	for(const RichPara& p : Paragraphs(ParseQTF("[$(255.220.0) [s0; x&y]]")))
		EXPECT_EQ(p.format.paper, Color()) << p.GetText();
	// Without a style the last bracket closed gives the paragraph its format.
	EXPECT_FALSE(FirstFormat("[s0; [* x]]").bold);
	EXPECT_EQ(FirstFormat("[$(255.220.0) [* x]]").paper, yellow);
}

TEST(ParseQTF, Tables)
{
	RichText t = ParseQTF("{{1:1 a:: b:: c:: d}}");
	ASSERT_EQ(t.GetPartCount(), 1);
	ASSERT_TRUE(t.IsTable(0));
	const RichTable& table = t.GetTable(0);
	ASSERT_EQ(table.GetRows(), 2);
	EXPECT_EQ(table.format.column, (std::vector<int>{1, 1}));
	EXPECT_EQ(table.cell[0][0].text.GetPlainText(), "a\n");
	EXPECT_EQ(table.cell[0][1].text.GetPlainText(), "b\n");
	EXPECT_EQ(table.cell[1][0].text.GetPlainText(), "c\n");
	EXPECT_EQ(table.cell[1][1].text.GetPlainText(), "d\n");

	// Cell codes carry over until changed.
	RichText pika = ParseQTF("[ {{2262:7738<64;>96;h1;@(204) [s0;l96; Name]\n:: [s0;l96; Authors]\n"
	                         "::@2 [s0;l96; x]\n:: [s0;l96; y]:: z}}&]");
	const RichTable& colours = pika.GetTable(0);
	EXPECT_EQ(colours.format.lm, 64);
	EXPECT_EQ(colours.format.rm, 96);
	EXPECT_EQ(colours.format.header, 1);
	ASSERT_EQ(colours.GetRows(), 3);
	EXPECT_EQ(colours.cell[0][0].format.color, Color(204, 204, 204));
	EXPECT_EQ(colours.cell[0][1].format.color, Color(204, 204, 204));
	EXPECT_EQ(colours.cell[1][0].format.color, Color(255, 255, 255));
	EXPECT_EQ(colours.cell[1][1].format.color, Color(255, 255, 255));
	EXPECT_EQ(colours.cell[2][0].format.color, Color(255, 255, 255));
	EXPECT_EQ(colours.cell[2].size(), 1u); // the last row may be short
	// The margin applies although its bracket closed before the "::".
	EXPECT_EQ(colours.cell[0][0].text.GetPara(0).format.lm, 96);
	EXPECT_EQ(pika.GetPartCount(), 1); // "}}&" adds no empty paragraph

	RichText after = ParseQTF("[ {{1 a}}&][s0; b]");
	ASSERT_EQ(after.GetPartCount(), 2);
	EXPECT_TRUE(after.IsTable(0));
	EXPECT_EQ(after.GetPara(1).GetText(), "b");
	// A bracket closed right after a paragraph end lends the next, empty paragraph
	// nothing: it keeps the codes of its own bracket.
	for(String qtf : {"[2 {{1 a}}&][s0;l96; &]", "[2 a&][s0;l96; &]"}) {
		SCOPED_TRACE(qtf);
		std::vector<RichPara> paras = Paragraphs(ParseQTF(qtf));
		ASSERT_FALSE(paras.empty());
		EXPECT_TRUE(paras.back().IsEmpty());
		EXPECT_EQ(paras.back().format.lm, 96);
		EXPECT_EQ(paras.back().format.height, 100);
	}

	// One bracket may cover several cells.
	RichText spread = ParseQTF("{{1:1:1 [= a:: b:: c]}}");
	for(const RichCell& c : spread.GetTable(0).cell[0])
		EXPECT_EQ(c.text.GetPara(0).format.align, ParaFormat::CENTER);

	RichText codes = ParseQTF("{{1F(128)G(64)H50l/10r/20t/30b/40 x::H7 y}}");
	const RichTable& ct = codes.GetTable(0);
	EXPECT_EQ(ct.format.frameColor, Color(128, 128, 128));
	EXPECT_EQ(ct.format.gridColor, Color(64, 64, 64));
	EXPECT_EQ(ct.cell[0][0].format, (CellFormat{Color(), 50, 10, 20, 30, 40}));
	EXPECT_EQ(ct.cell[1][0].format.minHeight, 7);

	// Cells hold several paragraphs and nested tables; an empty cell holds one paragraph.
	RichText nested = ParseQTF("{{1:1 p&q:: {{1 inner}}:: }}");
	const RichTable& outer = nested.GetTable(0);
	EXPECT_EQ(outer.cell[0][0].text.GetPartCount(), 2);
	ASSERT_TRUE(outer.cell[0][1].text.IsTable(0));
	EXPECT_EQ(outer.cell[0][1].text.GetTable(0).cell[0][0].text.GetPlainText(), "inner\n");
	EXPECT_EQ(outer.cell[1][0].text.GetPartCount(), 1);
	EXPECT_EQ(Texts(nested), "p|q|inner|");

	// An unclosed table is closed at the end.
	EXPECT_EQ(Texts(ParseQTF("{{1:1 a:: b")), "a|b");
}

TEST(ParseQTF, TablesNestOnlyToALimit)
{
	String deep;
	for(int i = 0; i < 100; i++)
		deep += "{{1 x";
	RichText t = ParseQTF(deep);
	int depth = 0;
	const RichTxt* level = &t;
	while(level->GetPartCount() && level->IsTable(level->GetPartCount() - 1)) {
		level = &level->GetTable(level->GetPartCount() - 1).cell[0][0].text;
		depth++;
	}
	EXPECT_EQ(depth, 32);
	EXPECT_NE(level->GetPlainText().find("{{1 x"), String::npos); // the rest is text
}

TEST(ParseQTF, Styles)
{
	RichText t = ParseQTF(sample::kStyles + "[s3; Caption&][s9; unknown&]x");
	ASSERT_EQ(t.styles.GetCount(), 5);
	const RichStyle& caption = t.GetStyle(3);
	EXPECT_EQ(caption.name, "caption");
	EXPECT_EQ(caption.uuid, "31310162474203024125188417583966");
	EXPECT_TRUE(caption.format.bold);
	EXPECT_EQ(caption.format.face, Font::ROMAN);
	EXPECT_EQ(caption.format.height, 200);
	EXPECT_EQ(t.GetStyle(2).format.tabs.at(0).pos, 1408);
	std::vector<RichPara> paras = Paragraphs(t);
	ASSERT_EQ(paras.size(), 3u); // definitions make no paragraph
	EXPECT_EQ(paras[0].format.style, 3);
	EXPECT_EQ(paras[0].format.after, 83);
	EXPECT_TRUE(paras[0].part[0].format.bold);
	EXPECT_EQ(paras[1].part[0].format.height, 100); // an unknown style falls back to style 0
	EXPECT_EQ(ParseQTF("[ $$0,0#0:result`-line]").GetStyle(0).name, "result-line");

	// A definition inherits the brackets around it.
	EXPECT_EQ(ParseQTF("[= [ $$0,0#00000000000000000000000000000000:Default]]").GetStyle(0).format.align,
	          ParaFormat::CENTER);
	// A style used before it is defined still gets its format.
	std::vector<RichPara> late = Paragraphs(ParseQTF("[s5; x&][*4 $$5,0#00000000000000000000000000000005:late]"));
	ASSERT_EQ(late.size(), 1u);
	EXPECT_TRUE(late[0].part[0].format.bold);
	EXPECT_EQ(late[0].part[0].format.height, 133);
	// "$$" anywhere else is text.
	EXPECT_EQ(Texts(ParseQTF("cost $$5")), "cost $$5");
}

TEST(ParseQTF, TheOutermostLevelStartsFromStyleZero)
{
	// Default: left margin 100, height digit 2 (83 dots); defined before or after use.
	const String def = "[l100;2 $$0,0#00000000000000000000000000000000:Default]";
	struct Row {
		String qtf;
		bool bold;
	};
	const Row rows[] = {
		{def + "x", false},
		{"x&" + def, false},   // read again once the definition is known
		{def + "[* x]", true}, // a bracket at the outermost level modifies style 0
		{"[* x]&" + def, true},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.qtf);
		std::vector<RichPara> paras = Paragraphs(ParseQTF(r.qtf));
		ASSERT_FALSE(paras.empty());
		ASSERT_FALSE(paras[0].part.empty());
		EXPECT_EQ(paras[0].format.lm, 100);
		EXPECT_EQ(paras[0].part[0].format.height, 83);
		EXPECT_EQ(paras[0].part[0].format.bold, r.bold);
	}
	// Without a style 0 the built-in format holds.
	std::vector<RichPara> plain = Paragraphs(ParseQTF("x"));
	ASSERT_EQ(plain.size(), 1u);
	EXPECT_EQ(plain[0].format.lm, 0);
	EXPECT_EQ(plain[0].part[0].format.height, 100);
}

TEST(ParseQTF, DefinitionsAtTheOutermostLevelStartFromStyleZero)
{
	// Style 0 has a tab stop, so a definition read on top of itself would show two.
	const String zero = "[~~~.1408;l100;2 $$0,0#00000000000000000000000000000000:Default]";
	const String one = "[* $$1,0#27521748481378242620020725143825:title]";
	for(const String& styles : {zero + one, one + zero}) {
		SCOPED_TRACE(styles);
		RichText t = ParseQTF(styles + "[{_}%EN-US [s1; a]&b");
		const RichParaFormat& title = t.GetStyle(1).format;
		EXPECT_TRUE(title.bold);
		EXPECT_EQ(title.lm, 100);
		EXPECT_EQ(title.height, 83);
		EXPECT_EQ(t.GetStyle(0).format.tabs.size(), 1u);
		std::vector<RichPara> paras = Paragraphs(t);
		ASSERT_EQ(paras.size(), 2u);
		EXPECT_EQ(paras[0].format.style, 1);
		EXPECT_TRUE(paras[0].part[0].format.bold);
		// The unclosed body bracket gives its text style 0 with the language.
		EXPECT_EQ(paras[1].format.lm, 100);
		EXPECT_EQ(paras[1].format.tabs.size(), 1u);
		EXPECT_EQ(String(paras[1].part[0].format.language), "EN-US");
	}
}

TEST(ParseQTF, TheTextIsReadOnceWhenTheStylesComeFirst)
{
	// The topic editor's layout, Default last; a reading that has not seen style 0 yet
	// may stop at its definition and start over, but the text after the styles is read
	// once.
	const String styles = "[l288;2 $$2,0#27521748481378242620020725143825:desc]"
						  "[2 $$0,0#00000000000000000000000000000000:Default]";
	const String defaultFirst = "[2 $$0,0#00000000000000000000000000000000:Default]"
								"[l288;2 $$2,0#27521748481378242620020725143825:desc]";
	String body = "[{_}%EN-US ";
	for(int i = 0; i < 200; i++)
		body += "[s2; Sets the [* value] and returns `*this.&]";
	struct Row {
		String qtf;
		int readings; // of the whole text
		const char* why;
	} rows[] = {
		{styles + body, 1, "styles first, Default last"},
		{defaultFirst + body, 1, "Default first"},
		{"[l288;2 $$2,0#27521748481378242620020725143825:desc]" + body, 1, "no style 0"},
		{body + styles, 2, "styles used before their definitions"},
		{"x&" + styles + body, 2, "text before style 0 is defined"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.why);
		detail::QtfReadWork work;
		RichText t = ParseQTF(r.qtf, work);
		EXPECT_GE(work.passed, r.readings * r.qtf.size());
		EXPECT_LE(work.passed, r.readings * r.qtf.size() + styles.size());
		// The reading gives what a reading with every style known from the start does.
		std::vector<RichPara> paras = Paragraphs(t);
		ASSERT_GE(paras.size(), 200u);
		const RichPara& last = paras[paras.size() - 1];
		EXPECT_EQ(last.format.style, 2);
		EXPECT_EQ(last.format.lm, 288);
		EXPECT_EQ(last.part[0].format.height, 83);
	}
}

TEST(ParseQTF, Objects)
{
	RichText t = ParseQTF("[s0;l96; \n@@image:2925&1000\n\x80\x90\xff\n\xa0\xb0&]caf\xc3\xa9"s);
	std::vector<RichPara> paras = Paragraphs(t);
	ASSERT_EQ(paras.size(), 2u);
	ASSERT_EQ(paras[0].part.size(), 1u);
	const RichObject& o = paras[0].part[0].object;
	EXPECT_EQ(o.GetTypeName(), "image");
	EXPECT_EQ(o.GetSize(), Size(2925, 1000));
	EXPECT_EQ(o.GetData(), "\x80\x90\xff\xa0\xb0");
	EXPECT_FALSE(o.CanPaint()); // an empty box of its size
	EXPECT_EQ(paras[0].format.lm, 96);
	EXPECT_EQ(paras[1].GetText(), "caf\xc3\xa9"); // text after the payload decodes as UTF-8

	struct Row {
		String qtf;
		String texts;
	};
	const Row malformed[] = {
		{"@@image:10 x", "@@image:10 x"},
		{"@@:10&10 x", "@@:10|10 x"}, // "&" still ends the paragraph
		{"@@image", "@@image"},
	};
	for(const Row& row : malformed)
		EXPECT_EQ(Texts(ParseQTF(row.qtf)), row.texts) << row.qtf;
	EXPECT_EQ(Paragraphs(ParseQTF("@@png:99999999&5"))[0].part[0].object.GetSize(), Size(60000, 5));
}

namespace {
struct Box : RichObjectPainter {
	void Paint(Draw&, const Rect&) const override {}
};
} // namespace

TEST(QtfRichObject, IsFoundAgainWhileItLives)
{
	auto painter = std::make_shared<Box>();
	String qtf;
	{
		QtfRichObject object(RichObject("drawing", Size(120, 133), painter, Size(120, 133)));
		qtf = "[= before " + object + " after]";
		EXPECT_EQ(String(object), object.ToString());
		EXPECT_EQ(object.ToString().substr(0, 19), "@@drawing:120&133\xff\x80");
		RichText t = ParseQTF(qtf);
		RichPara p = Paragraphs(t).at(0);
		ASSERT_EQ(p.part.size(), 3u);
		EXPECT_EQ(p.part[0].text, "before ");
		EXPECT_TRUE(p.part[1].IsObject());
		EXPECT_TRUE(p.part[1].object.CanPaint());
		EXPECT_EQ(p.part[1].object.GetSize(), Size(120, 133));
		EXPECT_EQ(p.part[2].text, " after");
		EXPECT_EQ(p.format.align, ParaFormat::CENTER);
		QtfRichObject copy = object; // a copy keeps it alive too
		object = QtfRichObject();
		EXPECT_TRUE(Paragraphs(ParseQTF(qtf)).at(0).part[1].object.CanPaint());
	}
	RichPara gone = Paragraphs(ParseQTF(qtf)).at(0);
	EXPECT_FALSE(gone.part[1].object.CanPaint());
	EXPECT_EQ(gone.part[1].object.GetSize(), Size(120, 133));
	EXPECT_EQ(gone.part[2].text, " after");
	EXPECT_EQ(QtfRichObject().ToString(), "");
}

TEST(ParseQTF, ReadsARealisticTopic)
{
	RichText t = ParseQTF(sample::kTopic);
	EXPECT_EQ(t.charset, "_");
	std::vector<RichPara> paras = Paragraphs(t);
	std::vector<String> texts;
	for(const RichPara& p : paras)
		texts.push_back(p.GetText());
	const std::vector<String> expected = {
		"Rich text - a sample topic",
		"1. Introduction",
		"This topic shows bold, italic, underlined and struck red text, a link to the String topic and one to "
		"a web page. Text after the link reads on.",
		"Centred: caf\xc3\xa9, \xce\xba\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1, "
		"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xe4\xbd\xa0\xe5\xa5\xbd, "
		"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
		"2. A table",
		"Name",
		"Meaning",
		"[*]",
		"bold",
		"second paragraph of the cell",
		"[^link^]",
		"a link to the introduction",
		"",
		"width\tthe width in dots",
		"class String",
		"An object:  and the text after it.",
		"A paragraph on a new page, with a hard\xc2\xa0space and @ [escapes].",
		"",
	};
	EXPECT_EQ(texts, expected);
	ASSERT_EQ(paras.size(), expected.size());
	EXPECT_EQ(paras[1].format.label, "intro");
	EXPECT_EQ(paras[14].format.label, "Upp::String::class");
	EXPECT_EQ(paras[14].part[0].format.ink, Color(0, 0, 255));
	EXPECT_EQ(paras[3].format.align, ParaFormat::CENTER);
	EXPECT_TRUE(paras[16].format.newPage);
	EXPECT_EQ(paras[2].part[1].text, "bold");
	EXPECT_TRUE(paras[2].part[1].format.bold);
	std::vector<String> links;
	for(const RichPara& p : paras)
		for(const RichPara::Part& part : p.part)
			if(!part.format.link.empty())
				links.push_back(part.format.link);
	EXPECT_EQ(links, (std::vector<String>{"topic://Core/src/String$en-us", "http://www.example.org/", "#intro"}));
	const RichPara& object = paras[15];
	ASSERT_EQ(object.part.size(), 3u);
	EXPECT_EQ(object.part[1].object.GetSize(), Size(600, 300));
	ASSERT_TRUE(t.IsTable(5));
	EXPECT_EQ(t.GetTable(5).format.header, 1);
	EXPECT_EQ(t.GetTable(5).GetRows(), 3);
}

TEST(RichTxtIterator, VisitsEveryParagraphInOrderWithItsPosition)
{
	RichText t = ParseQTF("ab&{{1:1 c:: d&e}}&f");
	struct Record : RichTxt::Iterator {
		std::vector<std::pair<int, String>> seen;
		int stopAt = -1;
		bool operator()(int pos, const RichPara& p) override
		{
			seen.emplace_back(pos, p.GetText());
			return int(seen.size()) == stopAt;
		}
	};
	Record all;
	EXPECT_FALSE(t.Iterate(all));
	EXPECT_EQ(all.seen, (std::vector<std::pair<int, String>>{{0, "ab"}, {3, "c"}, {5, "d"}, {7, "e"}, {9, "f"}}));
	EXPECT_EQ(t.GetLength(), 11);
	Record some;
	some.stopAt = 2;
	EXPECT_TRUE(t.Iterate(some)); // true stops the walk
	EXPECT_EQ(some.seen.size(), 2u);
}
