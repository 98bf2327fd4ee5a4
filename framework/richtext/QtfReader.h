#pragma once
// Inside framework/richtext: the QTF reader's state and the parts of its work that
// its files share. The code lists are read in QtfCodes.cpp, the document is built in
// ParseQtf.cpp; the helpers that run on every byte are here, so that both inline them.
#include <framework/core/Text.h>
#include <framework/core/Utf.h>
#include <framework/richtext/ParseQtf.h>
#include <framework/richtext/RichText.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fw::detail {

class QtfReader {
public:
	QtfReader(const char* text, size_t len, const VectorMap<int, RichStyle>* known, QtfReadWork& work)
		: qtf(text), qtfSize(len), work(work)
	{
		if(known)
			doc.styles = *known;
		// The outermost level starts from style 0. Until a reading knows it, it starts
		// from the built-in format, and the first definition of style 0 decides whether
		// the text must be read again.
		baseIsStyleZero = doc.styles.Find(0) >= 0;
		if(baseIsStyleZero)
			ApplyStyle(0, *cur);
	}

	RichText Run();
	// True when what was read took formats from a style defined only later: another
	// reading with the styles known gives the intended formats. When the definition
	// came before any content, the reading stopped there, so that the next one is the
	// only reading of the text.
	bool NeedsStyles() const { return styleDefinedLate || restartWithStyleZero; }
	const VectorMap<int, RichStyle>& Styles() const { return doc.styles; }

private:
	static constexpr int kMaxNumber = 1000000; // dots (over 40 m): larger numbers are clamped

	static bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
	static bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
	static bool IsIgnored(unsigned char c) { return c >= 2 && c < 32; }

	// The first byte from `q` on that is not ignored: a backquote escapes that one, so
	// "a`" TAB "b" reads "ab".
	static size_t SkipIgnored(const char* bytes, size_t size, size_t q)
	{
		while(q < size && IsIgnored(static_cast<unsigned char>(bytes[q])))
			q++;
		return q;
	}

	// Appends text bytes as valid UTF-8. Most text is ASCII, which needs no decoding: it
	// is told eight bytes at a time.
	static void AppendText(String& out, const char* bytes, size_t len)
	{
		size_t i = 0;
		for(; i + 8 <= len; i += 8) {
			uint64_t word;
			std::memcpy(&word, bytes + i, 8);
			if(word & 0x8080808080808080u)
				break;
		}
		while(i < len && static_cast<unsigned char>(bytes[i]) < 0x80)
			i++;
		if(i == len)
			out.append(bytes, len);
		else
			AppendValidUtf8(out, bytes, len);
	}

	struct TableState {
		RichTable table;
		RichCell cell;
		CellFormat cellFormat;
	};

	const char* qtf; // the text, qtfSize bytes
	size_t qtfSize;
	size_t pos = 0; // the next byte the reading takes
	QtfReadWork& work;
	RichText doc;

	// The formats in use are passed around by pointer, so that opening and closing a
	// bracket moves pointers rather than formats, and a format is copied only into one
	// that has its storage already: tab stops are not allocated again at every bracket.
	std::vector<std::unique_ptr<RichParaFormat>> formats; // every one made
	std::vector<RichParaFormat*> spare;
	RichParaFormat* NewFormat()
	{
		if(spare.empty())
			return formats.emplace_back(std::make_unique<RichParaFormat>()).get();
		RichParaFormat* f = spare.back();
		spare.pop_back();
		return f;
	}

	struct Bracket {
		RichParaFormat* outer = nullptr; // the format before it opened
		size_t codes = 0;                // where its code list starts
		bool startedAtOpen = false;      // `started` before it opened
		bool inlineOpen = false;         // opened after the paragraph's first content
		bool appliedStyle = false;       // its codes hold an "s"
	};

	RichParaFormat* cur = NewFormat();
	std::vector<Bracket> brackets; // the first `open` ones are open
	size_t open = 0;
	Bracket& Innermost() { return brackets[open - 1]; }
	size_t phantomBrackets = 0; // open beyond kMaxBracketDepth
	size_t codeListEnd = String::npos;

	// The open paragraph. Its parts are gathered here, so that each paragraph takes
	// one allocation of the size it needs rather than a vector grown part by part.
	std::vector<RichPara::Part> parts;
	String pending; // text bytes in the current character format
	RichParaFormat* candidate = NewFormat();
	bool candidateSet = false;
	bool candidateIsCurrent = false;
	// The candidate is the format of a bracket that applied a style around the end of
	// the content: the style replaced the formats of the brackets around it.
	bool candidateFromStyle = false;
	bool codesAppliedStyle = false; // the code list just read holds an "s"
	bool started = false;           // something opened it (a bracket or content)
	bool hasContent = false;        // text or an object
	bool afterTable = false;

	std::vector<TableState> tables;
	std::set<int> usedUndefined;
	// Links, index entries and languages are mostly the same few texts over and over;
	// runs with the same text share one copy of it.
	std::unordered_map<std::string_view, SharedText> sharedTexts;
	SharedText Shared(const String& text);
	String argument;      // the argument being read
	String argumentBytes; // its bytes, when an escape made them copied out
	bool styleDefinedLate = false;
	bool baseIsStyleZero = false;
	bool restartWithStyleZero = false;

	// A code list is read by a scan whose course from any point depends only on that
	// point: the position and whether it reads codes or an argument (and to which
	// terminator). A scan that ran to the end without its ending space marks the
	// points it passed, so a later "[" whose scan reaches one of them stops there:
	// over the whole text each point is passed by a failing scan at most once, and
	// text full of unterminated code lists reads in linear time. Sized on the first
	// failure; empty while no list has failed.
	std::vector<uint8_t> doomed;
	bool recording = false; // marking the points of a scan known to fail
	static constexpr uint8_t kReadingCodes = 1;
	static uint8_t ReadingArgument(char terminator)
	{
		return uint8_t(2 << (std::strchr("!^;:}", terminator) - "!^;:}"));
	}
	// Whether the scan at this point is known to fail; marks the point when recording
	// (a scan only moves forward, so it never meets its own marks).
	bool Doomed(size_t q, uint8_t role)
	{
		if(doomed.empty())
			return false;
		if(doomed[q] & role)
			return true;
		if(recording)
			doomed[q] |= role;
		return false;
	}
	void MarkDoomed(size_t from);

	RichTxt& Target() { return tables.empty() ? static_cast<RichTxt&>(doc) : tables.back().cell.text; }

	void Content()
	{
		started = hasContent = true;
		candidateIsCurrent = true;
		afterTable = false;
	}
	void FlushText()
	{
		if(pending.empty())
			return;
		const CharFormat& format = *cur;
		if(parts.empty() || parts.back().IsObject() || !(parts.back().format == format))
			parts.emplace_back(String(), format);
		AppendText(parts.back().text, pending.data(), pending.size());
		pending.clear();
	}
	// Called before the current format changes; `before` is what it was.
	void SaveCandidate(const RichParaFormat& before)
	{
		if(candidateIsCurrent) {
			*candidate = before;
			candidateSet = true;
			candidateIsCurrent = false;
			candidateFromStyle = false;
		}
	}
	void ResetParagraph()
	{
		parts.clear();
		pending.clear();
		candidateSet = candidateIsCurrent = candidateFromStyle = started = hasContent = false;
	}
	void EndParagraph()
	{
		FlushText();
		RichPara& para = Target().AddPara();
		if(candidateSet && !candidateIsCurrent)
			para.format = std::move(*candidate);
		else
			para.format = *cur;
		para.part.assign(std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
		ResetParagraph();
	}

	void Text(const char* b, size_t len)
	{
		pending.append(b, len);
		Content();
	}

	// Code lists and their arguments.
	bool ReadArgument(size_t& q, char terminator, String& out);
	bool ReadNumber(size_t& q, int& value);
	void ReadColor(size_t& q, Color& c);
	void ApplyStyle(int number, RichParaFormat& f);
	bool ReadCodes(size_t& q, RichParaFormat& f);
	bool ReadCodeList(size_t& q, RichParaFormat& f);
	void ReadTableCodes(size_t& q, TableFormat* table, CellFormat& cell);

	// Commands at text level; each returns false when the bytes are literal text.
	void OpenBracket();
	void CloseBracket();
	bool StyleDefinition();
	RichParaFormat StyleZeroFormat();
	bool Object();
	bool Unicode();
	bool OpenTable();
	void EndCell();
	void CloseTable();
	void Raw();
};

inline bool QtfReader::ReadNumber(size_t& q, int& value)
{
	bool negative = q < qtfSize && qtf[q] == '-' && q + 1 < qtfSize && IsDigit(qtf[q + 1]);
	if(negative)
		q++;
	if(q >= qtfSize || !IsDigit(qtf[q]))
		return false;
	int64 v = 0;
	while(q < qtfSize && IsDigit(qtf[q])) {
		v = std::min<int64>(v * 10 + (qtf[q] - '0'), kMaxNumber);
		q++;
	}
	value = int(negative ? -v : v);
	return true;
}

inline bool QtfReader::ReadCodes(size_t& q, RichParaFormat& f)
{
	const size_t from = q;
	const bool ended = ReadCodeList(q, f);
	work.scanned += q - from + 1; // the byte it stopped at was looked at too
	return ended;
}

} // namespace fw::detail
