// The text form of a folder snapshot: one line of six "; "-terminated fields per entry.
#include <Talvex/Talvex/Snapshot.h>
#include <Talvex/Talvex/SnapshotDetail.h>
#include <Talvex/Talvex/FileOps.h>
#include <Talvex/Talvex/TextScanner.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Text.h>

#include <climits>

using namespace fw;

namespace talvex {

namespace {

// The framework writes its 64-bit null (the smallest value) as the empty text.
String Int64Text(int64 v) { return v == INT64_MIN ? String() : std::to_string(v); }

// Quoting is needed when the text starts with white space, which ReadToken would skip, or holds a
// ';' or '"', either of which would end an unquoted field; an empty text never needs it.
bool NeedsQuotes(const String& s)
{
    return !s.empty() && (IsSpace((unsigned char)s[0]) || s.find_first_of(";\"") != String::npos);
}

} // namespace

// Writes one field and its "; " terminator. Inside quotes only '"' and '\\' get a backslash, so
// `a;"b` becomes `"a;\"b"; `; a bare field keeps any backslash as it is, since ReadToken reads
// unquoted text literally.
void detail::AppendTextField(String& out, const String& text)
{
    if(!NeedsQuotes(text))
        out += text;
    else {
        out += '"';
        for(char c : text) {
            if(c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    out += "; ";
}

// Fields go in the order folder, name, "true"/"false", length, time, id; a 64-bit null length or
// id becomes an empty field.
String FolderSnapshot::ToText() const
{
    String out;
    for(const SnapshotEntry& e : entries) {
        detail::AppendTextField(out, e.relFolder);
        detail::AppendTextField(out, e.name);
        out += e.isFolder ? "true; " : "false; ";
        out += Int64Text(e.length) + "; ";
        out += AsString(e.time) + "; ";
        out += Int64Text(e.id) + "; \n";
    }
    return out;
}

bool FolderSnapshot::Save(const char* file) const { return SaveFile(file, ToText()); }

bool FolderSnapshot::Append(const char* file) const { return AppendTextToFile(file, ToText().c_str()); }

// Sizes entries by the newline count, so each line gives one entry, and reads the fields in the
// order ToText writes them, tallying the file and folder counts from each flag as it goes. An
// empty text from LoadFile gives false.
bool FolderSnapshot::Load(const char* file)
{
    Clear();
    String text = LoadFile(file);
    if(text.empty())
        return false;
    TextScanner scanner(text);
    entries.resize(scanner.CountOccurrences("\n"));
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
