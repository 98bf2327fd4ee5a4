// The QTF reader: the text read command by command into paragraphs, tables, objects
// and style definitions; the entry points.
#include <framework/richtext/ParseQtf.h>

#include <framework/richtext/QtfImage.h>
#include <framework/richtext/QtfReader.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace fw {

namespace {

constexpr int kMaxObjectSide = 60000; // 100 inches
constexpr size_t kMaxTableDepth = 32;
constexpr size_t kMaxBracketDepth = 10000; // deeper brackets format without nesting
constexpr size_t kMaxColumns = 1000;

} // namespace

namespace detail {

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

} // namespace fw
