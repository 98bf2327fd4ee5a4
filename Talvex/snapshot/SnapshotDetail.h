#pragma once
// Internals shared by the snapshot and difference-list sources; not for other folders.
#include <framework/core/String.h>

#include <string>

namespace talvex::detail {

// The process-wide sort criterion ('n' name, 'd' date, anything else size) and direction.
extern char sortBy;
extern bool sortAscending;

// Appends a name or folder field of the text forms followed by "; ". A text that the
// field reader would cut, trim or split (";", a double quote, leading white space, a
// control byte such as a line feed) is written as a quoted token: a double quote as
// \", a backslash as \\\\, a control byte as \\n, \\r, \\t or \\xHH. The scanner takes
// the character after each backslash literally, so what reaches ReadTextField is \\,
// \n, \r, \t or \xHH, which it decodes; a file holds no raw control byte inside a field.
void AppendTextField(fw::String& out, const fw::String& text);

// Decodes the escapes of a quoted field as the scanner delivers it; other backslashes
// stay as they are.
fw::String DecodeQuotedField(const fw::String& token);

// Reads a field written by AppendTextField. The scanner leaves the ";" after a quoted
// token unread, so it is consumed here.
template <class Scanner>
fw::String ReadTextField(Scanner& scanner)
{
	fw::String s = scanner.ReadToken(";");
	if(scanner.LastBreak() != '"')
		return s;
	scanner.ReadToken(";");
	return DecodeQuotedField(s);
}

// The number of entries in a text form: the line feeds that the field reader passes
// between fields and that end a line holding a field. A line feed inside a field
// (quoted, or in an older file that wrote names as they were) ends no entry, nor does
// an empty line; the reader stops at a zero byte, and so does the count. Never more
// than the fields found allow at `fieldsPerEntry` each, so that a malformed file
// cannot make the list far larger than itself.
int CountEntryLines(const fw::String& text, int fieldsPerEntry);

// Reads a text form whole: a regular file only (a device or a pipe, which may never
// end, is refused at once), and never more than its size allows. The texts are counted
// with int positions, so a larger file is refused too.
bool LoadTextForm(const char* file, fw::String& text);

// The path that names `name` in the folder held by dirfd, resolved through the
// descriptor (the kernel's /proc/self/fd link), whatever happened to the folder's own
// path since it was opened: for the path-based file functions.
inline fw::String PathAt(int dirfd, const fw::String& name)
{
	return "/proc/self/fd/" + std::to_string(dirfd) + "/" + name;
}

} // namespace talvex::detail
