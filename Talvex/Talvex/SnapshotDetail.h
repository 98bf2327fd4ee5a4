#pragma once
// Internals shared by the snapshot and difference-list sources; not for other folders.
#include <framework/core/String.h>

namespace talvex::detail {

// The process-wide sort criterion ('n' name, 'd' date, anything else size) and direction.
extern char sortBy;
extern bool sortAscending;

// Appends a name or folder field of the text forms followed by "; ". A text that the
// field reader would cut or trim (";", a double quote, leading white space) is written
// as a quoted token, with a backslash before each double quote and backslash.
void AppendTextField(fw::String& out, const fw::String& text);

// Reads a field written by AppendTextField. The scanner leaves the ";" after a quoted
// token unread, so it is consumed here.
template <class Scanner>
fw::String ReadTextField(Scanner& scanner)
{
    fw::String s = scanner.ReadToken(";");
    if(scanner.LastBreak() == '"')
        scanner.ReadToken(";");
    return s;
}

} // namespace talvex::detail
