// The text form of a folder snapshot: one line of six "; "-terminated fields per entry.
#include <Talvex/snapshot/Snapshot.h>
#include <Talvex/snapshot/SnapshotDetail.h>
#include <Talvex/Talvex/FileOps.h>
#include <Talvex/Talvex/TextScanner.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileReplace.h>
#include <framework/core/FileSystem.h>
#include <framework/core/Text.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>

using namespace fw;

namespace talvex {

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool NeedsQuotes(const String& s)
{
	if(s.empty())
		return false;
	if(IsSpace((unsigned char)s[0]))
		return true;
	for(char c : s)
		if(c == ';' || c == '"' || IsControl((unsigned char)c))
			return true;
	return false;
}

int HexDigit(char c)
{
	if(c >= '0' && c <= '9')
		return c - '0';
	c = ToAsciiLower(c);
	return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

void detail::AppendTextField(String& out, const String& text)
{
	if(!NeedsQuotes(text)) {
		out += text;
		out += "; ";
		return;
	}
	// The scanner takes the character after a backslash literally, so every escape that
	// DecodeQuotedField reads is written with its backslash doubled.
	static const char hex[] = "0123456789abcdef";
	out += '"';
	for(char c : text) {
		unsigned char u = (unsigned char)c;
		switch(c) {
		case '"': out += "\\\""; break;
		case '\\': out += "\\\\\\\\"; break;
		case '\n': out += "\\\\n"; break;
		case '\r': out += "\\\\r"; break;
		case '\t': out += "\\\\t"; break;
		default:
			if(IsControl(u)) {
				out += "\\\\x";
				out += hex[u >> 4];
				out += hex[u & 15];
			}
			else
				out += c;
		}
	}
	out += "\"; ";
}

String detail::DecodeQuotedField(const String& token)
{
	String out;
	const size_t n = token.size();
	for(size_t i = 0; i < n; i++) {
		char c = token[i];
		char next = i + 1 < n ? token[i + 1] : 0;
		int hi = -1, lo = -1;
		if(c == '\\' && (next == '\\' || next == 'n' || next == 'r' || next == 't')) {
			out += next == 'n' ? '\n' : next == 'r' ? '\r'
			                        : next == 't'   ? '\t'
			                                        : '\\';
			i++;
		}
		else if(c == '\\' && next == 'x' && i + 3 < n && (hi = HexDigit(token[i + 2])) >= 0 &&
		        (lo = HexDigit(token[i + 3])) >= 0) {
			out += char(hi * 16 + lo);
			i += 3;
		}
		else
			out += c;
	}
	return out;
}

int detail::CountEntryLines(const String& text, int fieldsPerEntry)
{
	TextScanner scanner(text);
	const int size = int(text.size());
	int lines = 0;
	int64 fields = 0;
	bool fieldOnLine = false;
	for(int at = 0; at < size;) {
		// The white space before the next field, as the scanner skips it.
		for(; at < size && TextScanner::IsTokenBreak((signed char)text[at]); at++)
			if(text[at] == '\n' && fieldOnLine) {
				lines++;
				fieldOnLine = false;
			}
		if(at >= size || text[at] == 0)
			break;
		scanner.ReadToken(";");
		if(scanner.Position() <= at) // the field ran into a zero byte, where reading ends
			break;
		at = scanner.Position();
		fields++; // the ";" left after a quoted field counts as one more: never too few
		fieldOnLine = true;
	}
	return int(std::min<int64>(lines, (fields + fieldsPerEntry - 1) / fieldsPerEntry));
}

bool detail::LoadTextForm(const char* file, String& text)
{
	return LoadFile(String(file), text, std::numeric_limits<int>::max());
}

namespace {

// Appends a number field; the framework writes its 64-bit null (the smallest value) as
// the empty text.
void AppendInt64(String& out, int64 v)
{
	if(v != INT64_MIN) {
		char digits[24];
		out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
	}
	out += "; ";
}

// Appends AsString of a time: the entries of a tree share few dates, so the date's text
// is made once per run of one date, and the time of day is written digit by digit.
class TimeWriter {
public:
	void Append(String& out, const Time& t)
	{
		if(t.hour > 99 || t.minute > 99 || t.second > 99) // not two digits: as the framework writes it
			out += AsString(t);
		else if(!t.IsNull()) {
			if(dateText.empty() || t.year != date.year || t.month != date.month || t.day != date.day) {
				date = t;
				dateText = AsString(date);
			}
			out += dateText;
			const char clock[] = {' ',
			                      char('0' + t.hour / 10),
			                      char('0' + t.hour % 10),
			                      ':',
			                      char('0' + t.minute / 10),
			                      char('0' + t.minute % 10),
			                      ':',
			                      char('0' + t.second / 10),
			                      char('0' + t.second % 10)};
			out.append(clock, sizeof clock);
		}
		out += "; ";
	}

private:
	Date date;
	String dateText;
};

// Writes the lines of the entries, one after another, into a text that `flush` may
// take away whenever it grows past a chunk (returning false to stop).
template <class Flush>
bool WriteLines(const std::vector<SnapshotEntry>& entries, String& out, Flush flush)
{
	TimeWriter times;
	for(const SnapshotEntry& e : entries) {
		detail::AppendTextField(out, e.relFolder);
		detail::AppendTextField(out, e.name);
		out += e.isFolder ? "true; " : "false; ";
		AppendInt64(out, e.length);
		times.Append(out, e.time);
		AppendInt64(out, e.id);
		out += '\n';
		if(!flush(out))
			return false;
	}
	return true;
}

} // namespace

String FolderSnapshot::ToText() const
{
	String out;
	size_t size = 0;
	for(const SnapshotEntry& e : entries)
		size += e.relFolder.size() + e.name.size() + 64; // the other fields, mostly
	out.reserve(size);
	WriteLines(entries, out, [](const String&) { return true; });
	return out;
}

bool FolderSnapshot::Save(const char* file) const
{
	// SaveFile of ToText, written chunk by chunk: a large snapshot needs no second
	// copy of itself as text.
	constexpr size_t chunk = 1 << 16;
	FileReplacement replacement{String(file)};
	if(!replacement.Open())
		return false;
	String out;
	out.reserve(chunk + 4096);
	auto flush = [&](String& text) {
		if(text.size() < chunk)
			return true;
		bool written = replacement.Write(text);
		text.clear();
		return written;
	};
	return WriteLines(entries, out, flush) && replacement.Write(out) && replacement.Commit();
}

bool FolderSnapshot::Append(const char* file) const { return AppendTextToFile(file, ToText().c_str()); }

bool FolderSnapshot::Load(const char* file)
{
	Clear();
	String text;
	if(!detail::LoadTextForm(file, text) || text.empty())
		return false;
	TextScanner scanner(text);
	entries.resize(detail::CountEntryLines(text, 6));
	for(SnapshotEntry& e : entries) {
		e.relFolder = detail::ReadTextField(scanner);
		e.name = detail::ReadTextField(scanner);
		e.isFolder = scanner.ReadToken(";") == "true";
		(e.isFolder ? folderCount : fileCount)++;
		e.length = scanner.ReadInt64(";");
		Time t;
		StrToTime(t, scanner.ReadToken(";").c_str());
		e.time = t;
		e.id = scanner.ReadInt64(";");
	}
	return true;
}

} // namespace talvex
