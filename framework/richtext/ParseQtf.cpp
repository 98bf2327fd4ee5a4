#include <framework/richtext/ParseQtf.h>

#include <framework/core/Utf.h>
#include <framework/core/Text.h>
#include <framework/draw/Font.h>
#include <framework/richtext/QtfImage.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_map>

namespace fw {

namespace {

constexpr int kHeights[10] = {50, 67, 83, 100, 133, 167, 200, 233, 300, 400};
constexpr int kMaxNumber = 1000000;   // dots (over 40 m): larger numbers are clamped
constexpr int kMaxHeight = 4800;      // 576 pt
constexpr int kMaxObjectSide = 60000; // 100 inches
constexpr size_t kMaxTableDepth = 32;
constexpr size_t kMaxBracketDepth = 10000; // deeper brackets format without nesting
constexpr size_t kMaxTabStops = 64;
constexpr size_t kMaxColumns = 1000;
constexpr size_t kMaxFlags = 16;
constexpr int kMaxNamedFaces = 256;

bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsIgnored(unsigned char c) { return c >= 2 && c < 32; }

// The first byte from `q` on that is not ignored: a backquote escapes that one, so
// "a`" TAB "b" reads "ab".
size_t SkipIgnored(const char* bytes, size_t size, size_t q)
{
	while(q < size && IsIgnored(static_cast<unsigned char>(bytes[q])))
		q++;
	return q;
}

// Appends text bytes as valid UTF-8. Most text is ASCII, which needs no decoding: it
// is told eight bytes at a time.
void AppendText(String& out, const char* bytes, size_t len)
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

// The approximate colours behind QTF's colour names.
const Color kBlack(0, 0, 0), kGray(128, 128, 128), kLtGray(192, 192, 192), kWhiteGray(224, 224, 224),
	kWhite(255, 255, 255), kRed(128, 0, 0), kGreen(0, 128, 0), kBrown(128, 128, 0), kBlue(0, 0, 128),
	kMagenta(128, 0, 128), kCyan(0, 128, 128), kYellow(255, 255, 0), kLtRed(255, 0, 0), kLtGreen(0, 255, 0),
	kLtYellow(255, 255, 192), kLtBlue(0, 0, 255), kLtMagenta(255, 0, 255), kLtCyan(0, 255, 255);

bool NamedColor(char c, Color& out)
{
	static const Color digits[10] = {kBlack, kLtGray, kWhite, kRed, kGreen, kBlue, kLtRed, kWhiteGray, kLtCyan, kYellow};
	if(IsDigit(c)) {
		out = digits[c - '0'];
		return true;
	}
	switch(c) {
	case 'b': out = kBlue; return true;
	case 'c': out = kCyan; return true;
	case 'g': out = kGreen; return true;
	case 'k': out = kBlack; return true;
	case 'l': out = kLtGray; return true;
	case 'm': out = kMagenta; return true;
	case 'o': out = kBrown; return true;
	case 'r': out = kRed; return true;
	case 'y': out = kYellow; return true;
	case 'B': out = kLtBlue; return true;
	case 'C': out = kLtCyan; return true;
	case 'G': out = kLtGreen; return true;
	case 'K': out = kGray; return true;
	case 'L': out = kWhiteGray; return true;
	case 'M': out = kLtMagenta; return true;
	case 'W': out = kWhite; return true;
	case 'R': out = kLtRed; return true;
	case 'Y': out = kLtYellow; return true;
	case 'N': out = Color(); return true;
	}
	return false;
}

// The cell margin that "l/", "r/", "t/" or "b/" sets.
int& CellMargin(CellFormat& cell, char code)
{
	switch(code) {
	case 'l': return cell.lm;
	case 'r': return cell.rm;
	case 't': return cell.tm;
	}
	return cell.bm;
}

// The table number that "<", ">" or "h" sets.
int& TableSpace(TableFormat& table, char code)
{
	switch(code) {
	case '<': return table.lm;
	case '>': return table.rm;
	}
	return table.header;
}

// Number of a face named in QTF. The face list is process-wide, so hostile text
// must not grow it without bound: past a limit, unknown names take the standard face.
int FaceByName(const String& name)
{
	if(name.empty() || name.size() > 100)
		return Font::STDFONT;
	int count = Font::GetFaceCount();
	for(int i = 0; i < count; i++)
		if(EqualsAsciiNoCase(Font::GetFaceName(i), name))
			return i;
	return count < kMaxNamedFaces ? Font::FindFaceNameIndex(name) : int(Font::STDFONT);
}

class QtfReader {
public:
	QtfReader(const char* text, size_t len, const VectorMap<int, RichStyle>* known, detail::QtfReadWork& work)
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
	struct TableState {
		RichTable table;
		RichCell cell;
		CellFormat cellFormat;
	};

	const char* qtf; // the text, qtfSize bytes
	size_t qtfSize;
	size_t pos = 0; // the next byte the reading takes
	detail::QtfReadWork& work;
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

bool QtfReader::ReadArgument(size_t& q, char terminator, String& out)
{
	out.clear();
	// The bytes from `from` on are taken as they stand; only an escape or a control
	// byte makes them copied out, into `bytes`.
	String& bytes = argumentBytes;
	bytes.clear();
	bool copied = false;
	size_t from = q;
	const uint8_t role = ReadingArgument(terminator);
	while(q < qtfSize) {
		if(Doomed(q, role))
			return false;
		unsigned char c = qtf[q];
		if(c == static_cast<unsigned char>(terminator)) {
			if(copied) {
				bytes.append(qtf + from, q - from);
				AppendText(out, bytes.data(), bytes.size());
			}
			else
				AppendText(out, qtf + from, q - from);
			q++;
			return true;
		}
		q++;
		if(c != '`' && c >= 32)
			continue;
		bytes.append(qtf + from, q - 1 - from);
		copied = true;
		if(c == '`') {
			const size_t escaped = SkipIgnored(qtf, qtfSize, q);
			if(escaped < qtfSize && static_cast<unsigned char>(qtf[escaped]) >= 32) {
				bytes += qtf[escaped];
				q = escaped + 1;
			}
			else
				bytes += '`';
		}
		from = q; // a control byte is left out
	}
	return false;
}

bool QtfReader::ReadNumber(size_t& q, int& value)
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

void QtfReader::ReadColor(size_t& q, Color& c)
{
	if(q >= qtfSize)
		return;
	if(qtf[q] != '(') {
		if(NamedColor(qtf[q], c))
			q++;
		return;
	}
	int part[3] = {0, 0, 0};
	int count = 0;
	size_t r = q + 1;
	while(r < qtfSize && count < 3) {
		int v;
		if(!ReadNumber(r, v))
			break;
		part[count++] = std::clamp(v, 0, 255);
		if(r < qtfSize && qtf[r] == '.')
			r++;
		else
			break;
	}
	if(r < qtfSize && qtf[r] == ')' && (count == 1 || count == 3)) {
		c = count == 1 ? Color(part[0], part[0], part[0]) : Color(part[0], part[1], part[2]);
		q = r + 1;
	}
	// Anything else is not a colour; the codes go on where it failed.
	else
		q = r;
}

void QtfReader::ApplyStyle(int number, RichParaFormat& f)
{
	int i = doc.styles.Find(number);
	if(i < 0)
		usedUndefined.insert(number);
	f = i >= 0 ? doc.styles[i].format : doc.GetStyle(number).format;
	f.style = number;
}

bool QtfReader::ReadCodes(size_t& q, RichParaFormat& f)
{
	const size_t from = q;
	const bool ended = ReadCodeList(q, f);
	work.scanned += q - from + 1; // the byte it stopped at was looked at too
	return ended;
}

SharedText QtfReader::Shared(const String& text)
{
	if(text.empty())
		return SharedText();
	auto found = sharedTexts.find(text);
	if(found != sharedTexts.end())
		return found->second;
	SharedText shared(text);
	sharedTexts.emplace(std::string_view(shared.Get()), shared);
	return shared;
}

bool QtfReader::ReadCodeList(size_t& q, RichParaFormat& f)
{
	int v;
	String& arg = argument;
	while(q < qtfSize) {
		if(Doomed(q, kReadingCodes))
			return false;
		unsigned char c = qtf[q++];
		switch(c) {
		case ' ': return true;
		case '*': f.bold = true; break;
		case '/': f.italic = true; break;
		case '_': f.underline = true; break;
		case '-': f.strikeout = true; break;
		case 'c': f.capitals = true; break;
		case 'd': f.dashed = true; break;
		case '`': f.script = CharFormat::SUPERSCRIPT; break;
		case ',': f.script = CharFormat::SUBSCRIPT; break;
		case 'A': f.face = Font::ARIAL; break;
		case 'R': f.face = Font::ROMAN; break;
		case 'C': f.face = Font::COURIER; break;
		case 'G': f.face = Font::STDFONT; break;
		case 'S': f.face = Font::STDFONT; break; // seen in no file; read as the standard face
		case '!':
			if(!ReadArgument(q, '!', arg))
				return false;
			f.face = FaceByName(arg);
			break;
		case '+':
			if(ReadNumber(q, v))
				f.height = std::clamp(v, 1, kMaxHeight);
			break;
		case '@': ReadColor(q, f.ink); break;
		case '$': ReadColor(q, f.paper); break;
		case '%': {
			if(q < qtfSize && qtf[q] == '%') {
				f.language = Shared("EN-US");
				q++;
				break;
			}
			size_t start = q;
			while(q < qtfSize && (IsLetter(qtf[q]) || qtf[q] == '-'))
				q++;
			arg.assign(qtf + start, q - start);
			f.language = arg == "-" ? SharedText() : Shared(arg);
			break;
		}
		// Arguments run to their terminator; one that never ends fails the list.
		case '^':
			if(!ReadArgument(q, '^', arg))
				return false;
			f.link = Shared(arg);
			break;
		case 'I':
			if(!ReadArgument(q, ';', arg))
				return false;
			f.indexEntry = Shared(arg);
			break;
		case ':':
			if(!ReadArgument(q, ':', arg))
				return false;
			f.label = arg;
			break;
		case '{':
			if(!ReadArgument(q, '}', arg))
				return false;
			if(doc.charset.empty())
				doc.charset = arg;
			break;
		case '<': f.align = ParaFormat::LEFT; break;
		case '=': f.align = ParaFormat::CENTER; break;
		case '>': f.align = ParaFormat::RIGHT; break;
		case '#': f.align = ParaFormat::JUSTIFY; break;
		case 'l':
			if(ReadNumber(q, v))
				f.lm = v;
			break;
		case 'r':
			if(ReadNumber(q, v))
				f.rm = v;
			break;
		case 'i':
			if(ReadNumber(q, v))
				f.indent = v;
			break;
		case 'b':
			if(ReadNumber(q, v))
				f.before = v;
			break;
		case 'a':
			if(ReadNumber(q, v))
				f.after = v;
			break;
		case 't':
			if(ReadNumber(q, v))
				f.tabSize = std::max(v, 0);
			break;
		case 'H':
			if(ReadNumber(q, v))
				f.ruler = v;
			break;
		case 'O':
			if(q < qtfSize && IsDigit(qtf[q]))
				f.bullet = qtf[q++] - '0';
			break;
		case 'k': f.keep = true; break;
		case 'K': f.keepNext = true; break;
		case 'P': f.newPage = true; break;
		case 'p':
		case 'h':
			if(f.flags.size() < kMaxFlags && f.flags.find(char(c)) == String::npos)
				f.flags += char(c);
			break;
		case 's':
			if(ReadNumber(q, v)) {
				ApplyStyle(v, f);
				codesAppliedStyle = true;
			}
			break;
		case '~': {
			// Tab stops are written "~~~.1408": the syntax is undocumented, so a run of
			// the characters below is skipped, the last alignment and fill kept.
			TabStop tab;
			while(q < qtfSize && std::strchr("~<>=.-_", qtf[q]) && qtf[q]) {
				switch(qtf[q]) {
				case '<': tab.align = TabStop::LEFT; break;
				case '>': tab.align = TabStop::RIGHT; break;
				case '=': tab.align = TabStop::CENTER; break;
				case '~': break;
				default: tab.fill = qtf[q]; break;
				}
				q++;
			}
			if(ReadNumber(q, v) && f.tabs.size() < kMaxTabStops) {
				tab.pos = std::max(v, 0);
				f.tabs.push_back(tab);
			}
			break;
		}
		default:
			if(IsDigit(c))
				f.height = kHeights[c - '0'];
			// ";" separates; other letters and bytes take no argument and do nothing.
			break;
		}
	}
	return false;
}

void QtfReader::ReadTableCodes(size_t& q, TableFormat* table, CellFormat& cell)
{
	int v;
	while(q < qtfSize) {
		char c = qtf[q];
		if(c == ' ') {
			q++;
			return;
		}
		if(std::strchr("[]&:{}`", c) || static_cast<unsigned char>(c) < 32)
			return; // content begins: the list had no ending space
		q++;
		if(c == '@') {
			ReadColor(q, cell.color);
		}
		else if(c == 'H') {
			if(ReadNumber(q, v))
				cell.minHeight = std::max(v, 0);
		}
		else if((c == 'l' || c == 'r' || c == 't' || c == 'b') && q < qtfSize && qtf[q] == '/') {
			q++;
			if(ReadNumber(q, v))
				CellMargin(cell, c) = std::max(v, 0);
		}
		else if(c == '<' || c == '>' || c == 'h') {
			if(ReadNumber(q, v) && table)
				TableSpace(*table, c) = std::max(v, 0);
		}
		else if(c == 'F' || c == 'G') {
			Color color;
			ReadColor(q, color);
			if(table)
				(c == 'F' ? table->frameColor : table->gridColor) = color;
		}
		else if(IsDigit(c)) {
			ReadNumber(--q, v); // a number no code claimed (frame and grid widths)
		}
		// Unknown letters and ";" take no argument.
	}
}

// Scans the failed code list from `from` again, marking the points it passes.
void QtfReader::MarkDoomed(size_t from)
{
	if(doomed.empty())
		doomed.resize(qtfSize);
	RichParaFormat scratch = *cur;
	recording = true;
	ReadCodes(from, scratch);
	recording = false;
}

void QtfReader::OpenBracket()
{
	// The codes change a copy of the current format; the bracket keeps the one before.
	// The text before is flushed first, which splits it at the "[" and changes nothing
	// where the list turns out to be literal text.
	FlushText();
	const bool nested = open < kMaxBracketDepth;
	RichParaFormat* before = cur;
	cur = NewFormat();
	*cur = *before;
	if(nested) {
		if(open == brackets.size())
			brackets.emplace_back();
		brackets[open++] = {before, pos + 1, started, hasContent};
	}
	size_t q = pos + 1;
	codesAppliedStyle = false;
	const bool ended = ReadCodes(q, *cur);
	if(nested)
		brackets[open - 1].appliedStyle = codesAppliedStyle;
	if(!ended) {
		spare.push_back(cur);
		cur = before;
		if(nested)
			open--;
		MarkDoomed(pos + 1);
		Text(qtf + pos, 1); // no ending space: a literal "["
		pos++;
		return;
	}
	SaveCandidate(*before);
	if(!nested) {
		phantomBrackets++;
		spare.push_back(before); // nothing restores it
	}
	started = true;
	pos = codeListEnd = q;
}

void QtfReader::CloseBracket()
{
	pos++;
	FlushText();
	// The paragraph takes its format from the last bracket closed in it. A bracket
	// opened inside the text (for a bold word) lends it paragraph codes only: its
	// character format stays the one the text began in.
	// A bracket that closes before the next paragraph has begun (right after "&" or
	// "}}&") belongs to the paragraph before: it lends the new one no format.
	// The current format is dropped when a bracket is popped: the candidate takes it.
	// A bracket around one that applied a style, closed with no content after that
	// one, gives nothing back: the style replaced its codes ("[$(255.220.0) [s0; x]]"
	// has no paper colour).
	const bool popping = !phantomBrackets && open;
	const bool keepStyled = candidateFromStyle && candidateSet && !candidateIsCurrent;
	if(started && !keepStyled) {
		bool inlineOnly = popping && Innermost().inlineOpen && candidateSet;
		candidateFromStyle = false;
		if(inlineOnly)
			static_cast<ParaFormat&>(*candidate) = static_cast<const ParaFormat&>(*cur);
		else if(popping) {
			std::swap(candidate, cur); // the old candidate is dropped below
			candidateFromStyle = Innermost().appliedStyle;
		}
		else
			*candidate = *cur;
		candidateSet = true;
		candidateIsCurrent = false;
	}
	if(phantomBrackets) {
		phantomBrackets--;
	}
	else if(popping) {
		spare.push_back(cur);
		cur = Innermost().outer;
		open--;
	}
	// A "]" with nothing open is ignored.
}

// Style 0 is the base of the outermost level, so its own definition there cannot start
// from it: its format is the built-in one with its bracket's codes. Each bracket holds
// one definition at most, so reading its code list again costs no more than the first
// time it was read.
RichParaFormat QtfReader::StyleZeroFormat()
{
	if(!baseIsStyleZero || phantomBrackets || open != 1)
		return *cur;
	RichParaFormat f;
	size_t q = Innermost().codes;
	ReadCodes(q, f);
	return f;
}

// "$$n,next#uuid:name" right after a code list; the name runs to the "]".
bool QtfReader::StyleDefinition()
{
	if(pos != codeListEnd || !open)
		return false;
	size_t q = pos + 2;
	RichStyle style;
	int number = 0;
	if(!ReadNumber(q, number))
		return false;
	if(q < qtfSize && qtf[q] == ',') {
		q++;
		ReadNumber(q, style.next);
	}
	if(q < qtfSize && qtf[q] == '#') {
		size_t start = ++q;
		while(q < qtfSize && IsHexDigit(qtf[q]) && q - start < 32)
			q++;
		style.uuid.assign(qtf + start, q - start);
	}
	if(q < qtfSize && qtf[q] == ':') {
		q++;
		String bytes;
		while(q < qtfSize && qtf[q] != ']') {
			if(qtf[q] == '`') {
				const size_t escaped = SkipIgnored(qtf, qtfSize, q + 1);
				if(escaped < qtfSize)
					q = escaped;
			}
			if(static_cast<unsigned char>(qtf[q]) >= 32)
				bytes += qtf[q];
			q++;
		}
		AppendValidUtf8(style.name, bytes.data(), bytes.size());
	}
	style.format = number == 0 ? StyleZeroFormat() : *cur;
	style.format.style = number;
	int i = doc.styles.Find(number);
	if(i >= 0)
		doc.styles[i] = style;
	else
		doc.styles.Add(number, style);
	if(number == 0 && !baseIsStyleZero && i < 0) {
		// What was read so far started from the built-in format. Style definitions alone
		// are read again quickly: stop and start over; after content, read it all again.
		if(doc.IsEmpty() && tables.empty() && !hasContent && parts.empty())
			restartWithStyleZero = true;
		else
			styleDefinedLate = true;
	}
	else if(usedUndefined.count(number))
		styleDefinedLate = true;
	// The definition makes no paragraph.
	started = Innermost().startedAtOpen;
	pos = q;
	return true;
}

// "@@type:cx&cy" and a payload of bytes 128-255 (bytes 2-31 inside it are skipped).
bool QtfReader::Object()
{
	size_t q = pos + 2;
	size_t start = q;
	while(q < qtfSize && q - start < 64 &&
	      (IsLetter(qtf[q]) || IsDigit(qtf[q]) || qtf[q] == '_' || qtf[q] == '.' || qtf[q] == '-'))
		q++;
	String type(qtf + start, q - start);
	int cx, cy;
	if(type.empty() || q >= qtfSize || qtf[q] != ':')
		return false;
	q++;
	if(!ReadNumber(q, cx) || q >= qtfSize || qtf[q] != '&')
		return false;
	q++;
	if(!ReadNumber(q, cy))
		return false;
	String payload;
	while(q < qtfSize) {
		unsigned char c = qtf[q];
		if(c >= 128)
			payload += char(c);
		else if(c < 2 || c >= 32)
			break;
		q++;
	}
	Size size(std::clamp(cx, 0, kMaxObjectSide), std::clamp(cy, 0, kMaxObjectSide));
	RichObject object = detail::FindLiveQtfObject(payload);
	if(object.IsNull() || object.GetTypeName() != type) {
		// A payload that does not decode keeps its bytes and shows as an empty box.
		const Image image = type == "image" ? DecodeQtfImage(payload) : Image();
		object = image.IsEmpty() ? RichObject(type, size, nullptr, size, payload)
		                         : CreateImageObject(image, size, payload);
	}
	else
		object.SetSize(size);
	FlushText();
	parts.emplace_back();
	parts.back().format = *cur;
	parts.back().object = std::move(object);
	Content();
	pos = q;
	return true;
}

// "@$" hexadecimal digits, then an optional ";".
bool QtfReader::Unicode()
{
	size_t q = pos + 2;
	unsigned cp = 0;
	size_t digits = 0;
	while(q < qtfSize && IsHexDigit(qtf[q]) && digits < 8) {
		char c = qtf[q++];
		cp = cp * 16 + unsigned(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
		digits++;
	}
	if(!digits)
		return false;
	if(q < qtfSize && qtf[q] == ';')
		q++;
	if(cp >= 32 || cp == 9) {
		String utf8;
		AppendUtf8(utf8, cp);
		Text(utf8.data(), utf8.size());
	}
	pos = q;
	return true;
}

bool QtfReader::OpenTable()
{
	size_t q = pos + 2;
	if(tables.size() >= kMaxTableDepth || q >= qtfSize || !IsDigit(qtf[q]))
		return false;
	TableState t;
	int w;
	while(ReadNumber(q, w)) {
		if(t.table.format.column.size() < kMaxColumns)
			t.table.format.column.push_back(std::max(w, 0));
		if(q + 1 < qtfSize && qtf[q] == ':' && IsDigit(qtf[q + 1]))
			q++;
		else
			break;
	}
	ReadTableCodes(q, &t.table.format, t.cellFormat);
	FlushText();
	if(hasContent)
		EndParagraph();
	else
		ResetParagraph();
	t.cell.format = t.cellFormat;
	tables.push_back(std::move(t));
	pos = q;
	return true;
}

void QtfReader::EndCell()
{
	FlushText();
	TableState& t = tables.back();
	if(started || t.cell.text.IsEmpty())
		EndParagraph(); // a cell holds at least one paragraph
	else
		ResetParagraph();
	auto& rows = t.table.cell;
	size_t columns = std::max<size_t>(t.table.format.column.size(), 1);
	if(rows.empty() || rows.back().size() >= columns)
		rows.emplace_back();
	rows.back().push_back(std::move(t.cell));
	t.cell = RichCell();
}

void QtfReader::CloseTable()
{
	EndCell();
	RichTable table = std::move(tables.back().table);
	tables.pop_back();
	Target().CatTable(std::move(table));
	afterTable = true;
}

// Byte 1: every byte up to the next byte 1 (or the end) is text.
void QtfReader::Raw()
{
	size_t q = pos + 1;
	const void* close = std::memchr(qtf + q, 1, qtfSize - q);
	size_t end = close ? static_cast<const char*>(close) - qtf : qtfSize;
	if(end > q)
		Text(qtf + q, end - q);
	pos = close ? end + 1 : qtfSize;
}

RichText QtfReader::Run()
{
	// Bytes that are text wherever they stand.
	static const auto plain = [] {
		std::array<bool, 256> t{};
		for(int c = 32; c < 256; c++)
			t[c] = !std::strchr("`[]&_-@$:{}", c);
		return t;
	}();
	while(pos < qtfSize && !restartWithStyleZero) {
		unsigned char c = qtf[pos];
		if(plain[c]) {
			size_t q = pos + 1;
			while(q < qtfSize && plain[static_cast<unsigned char>(qtf[q])])
				q++;
			Text(qtf + pos, q - pos);
			pos = q;
			continue;
		}
		switch(c) {
		case 1: Raw(); continue;
		case '[': OpenBracket(); continue;
		case ']': CloseBracket(); continue;
		case '`': {
			const size_t escaped = SkipIgnored(qtf, qtfSize, pos + 1);
			if(escaped < qtfSize && static_cast<unsigned char>(qtf[escaped]) >= 32) {
				Text(qtf + escaped, 1);
				pos = escaped + 1;
			}
			else
				Text(qtf + pos++, 1); // nothing to escape: the backquote itself
			continue;
		}
		case '&':
			pos++;
			if(afterTable) {
				afterTable = false; // "}}&" ends the table block only
				ResetParagraph();
			}
			else
				EndParagraph();
			continue;
		case '_':
			Text("\xC2\xA0", 2);
			pos++;
			continue;
		case '-':
			if(pos + 1 < qtfSize && qtf[pos + 1] == '|') {
				Text("\t", 1);
				pos += 2;
			}
			else
				Text(qtf + pos++, 1);
			continue;
		case '@':
			if(pos + 1 < qtfSize && qtf[pos + 1] == '@' && Object())
				continue;
			if(pos + 1 < qtfSize && qtf[pos + 1] == '$' && Unicode())
				continue;
			break;
		case '$':
			if(pos + 1 < qtfSize && qtf[pos + 1] == '$' && StyleDefinition())
				continue;
			break;
		case '{':
			if(pos + 1 < qtfSize && qtf[pos + 1] == '{' && OpenTable())
				continue;
			break;
		case ':':
			if(!tables.empty() && pos + 1 < qtfSize && qtf[pos + 1] == ':') {
				EndCell();
				size_t q = pos + 2;
				ReadTableCodes(q, nullptr, tables.back().cellFormat);
				tables.back().cell.format = tables.back().cellFormat;
				pos = q;
				continue;
			}
			break;
		case '}':
			if(!tables.empty() && pos + 1 < qtfSize && qtf[pos + 1] == '}') {
				pos += 2;
				CloseTable();
				continue;
			}
			break;
		default:
			if(c < 32) { // bytes 2-31 carry no meaning
				pos++;
				continue;
			}
			break;
		}
		Text(qtf + pos++, 1); // a command character where no command fits
	}
	work.passed += pos;
	if(restartWithStyleZero)
		return std::move(doc); // its styles are all the next reading needs
	FlushText();
	while(!tables.empty())
		CloseTable();
	if(started)
		EndParagraph();
	return std::move(doc);
}

} // namespace

namespace detail {

RichText ParseQTF(const String& qtf, QtfReadWork& work)
{
	size_t n = qtf.find('\0');
	if(n == String::npos)
		n = qtf.size();
	// A reading that needs styles it had not seen passes them to the next one; once
	// style 0 and every style used early are known, one more reading is the last.
	VectorMap<int, RichStyle> known;
	for(int reading = 0;; reading++) {
		QtfReader reader(qtf.data(), n, reading ? &known : nullptr, work);
		RichText text = reader.Run();
		if(!reader.NeedsStyles() || reading == 2)
			return text;
		known = std::move(text.styles);
	}
}

} // namespace detail

RichText ParseQTF(const String& qtf)
{
	detail::QtfReadWork work;
	return detail::ParseQTF(qtf, work);
}

RichText ParseQTF(const char* qtf)
{
	return ParseQTF(String(qtf ? qtf : ""));
}

Color QtfColor(const String& code)
{
	Color c;
	if(code.size() == 1 && NamedColor(code[0], c))
		return c;
	if(code.size() > 2 && code[0] == '(' && code.back() == ')') {
		RichText t = ParseQTF("[@" + code + " x]");
		if(!t.IsEmpty() && t.IsPara(0) && !t.GetPara(0).part.empty())
			return t.GetPara(0).part[0].format.ink;
	}
	return Color();
}

int QtfHeightDigit(int digit)
{
	return digit >= 0 && digit <= 9 ? kHeights[digit] : 0;
}

} // namespace fw
