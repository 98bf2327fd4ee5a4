// The text form of a difference list: one line of ten "; "-terminated fields per entry.
#include <Talvex/snapshot/FolderDiff.h>
#include <Talvex/snapshot/SnapshotDetail.h>
#include <Talvex/Talvex/TextScanner.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Text.h>

#include <cstdlib>

using namespace fw;

namespace talvex {

namespace {

// Checksums and lengths are unsigned 64-bit: digits beyond the range give the largest value.
uint64 ReadUint64(TextScanner& scanner)
{
	return std::strtoull(scanner.ReadToken(";").c_str(), nullptr, 10);
}

// An empty field is the Null time; a field that does not parse leaves t as it was.
void ParseTime(Time& t, const String& field)
{
	if(field.empty())
		t = Time();
	else
		StrToTime(t, field.c_str());
}

} // namespace

String FolderDiff::ToText() const
{
	String out;
	for(const DiffEntry& e : entries) {
		out += e.action;
		out += "; ";
		out += e.isFolder ? "true; " : "false; ";
		detail::AppendTextField(out, e.relFolder);
		detail::AppendTextField(out, e.name);
		out += std::to_string(e.idMaster) + "; ";
		out += std::to_string(e.idSecondary) + "; ";
		out += AsString(e.timeMaster) + "; ";
		out += AsString(e.timeSecondary) + "; ";
		out += std::to_string(e.lengthMaster) + "; ";
		out += std::to_string(e.lengthSecondary) + "; \n";
	}
	return out;
}

bool FolderDiff::Save(const char* file) const { return SaveFile(file, ToText()); }

bool FolderDiff::Load(const char* file)
{
	Clear();
	String text;
	if(!detail::LoadTextForm(file, text) || text.empty())
		return false;
	TextScanner scanner(text);
	entries.resize(detail::CountEntryLines(text, 10));
	for(DiffEntry& e : entries) {
		String action = TrimLeft(scanner.ReadToken(";"));
		e.action = action.empty() ? 0 : action[0];
		e.isFolder = scanner.ReadToken(";") == "true";
		e.relFolder = detail::ReadTextField(scanner);
		e.name = detail::ReadTextField(scanner);
		e.idMaster = ReadUint64(scanner);
		e.idSecondary = ReadUint64(scanner);
		// One working time for both fields: a secondary time that does not parse keeps
		// what the master time left.
		Time t;
		ParseTime(t, scanner.ReadToken(";"));
		e.timeMaster = t;
		ParseTime(t, scanner.ReadToken(";"));
		e.timeSecondary = t;
		e.lengthMaster = ReadUint64(scanner);
		e.lengthSecondary = ReadUint64(scanner);
	}
	return true;
}

} // namespace talvex
