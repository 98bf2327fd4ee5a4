// The code lists of the QTF reader: character and paragraph codes with their
// arguments, the codes of tables and cells, and the colour and height codes.
#include <framework/draw/Font.h>
#include <framework/richtext/QtfReader.h>

#include <cstring>

namespace fw {

namespace {

constexpr int kHeights[10] = {50, 67, 83, 100, 133, 167, 200, 233, 300, 400};
constexpr int kMaxHeight = 4800; // 576 pt
constexpr size_t kMaxTabStops = 64;
constexpr size_t kMaxFlags = 16;
constexpr int kMaxNamedFaces = 256;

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

} // namespace

namespace detail {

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

} // namespace detail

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
