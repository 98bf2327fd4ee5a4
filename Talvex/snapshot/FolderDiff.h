#pragma once
// Difference lists between two folder snapshots: comparison, applying to a folder,
// and their text form.
#include <Talvex/snapshot/Snapshot.h>

namespace talvex {

using fw::uint64;

struct DiffEntry {
	char action = 0; // 'n' new, 'u' update, 'p' problem, 'd' delete
	bool isFolder = false;
	String relFolder;
	String name;
	uint64 idMaster = 0;
	uint64 idSecondary = 0;
	Time timeMaster;
	Time timeSecondary;
	uint64 lengthMaster = 0;
	uint64 lengthSecondary = 0;
};

class FolderDiff : public ErrorHolder {
public:
	std::vector<DiffEntry> entries;

	void Clear() { entries.clear(); }
	int GetCount() const { return int(entries.size()); }
	DiffEntry& GetEntry(int index) { return entries[index]; }
	const DiffEntry& GetEntry(int index) const { return entries[index]; }

	// Fills the list with what secondary needs to match master; true when nothing differs.
	// folder joined with an entry's relFolder is what excludedFolders are matched against.
	//
	// Names that differ only in letter case are two files on this file system: a master
	// entry is paired with the exactly named secondary entry when there is one, else with
	// one that matches without regard to case and that neither has an exactly named
	// master entry of its own nor was paired already (the nearest to the master's index
	// when several are left). The pairing goes through an index, so the compare stays
	// linear however far the two lists are shifted. Nothing below a master folder that
	// its scan could not list (length -1) is deleted. A master file of the length -1
	// (a link, a special file, or one its scan could not describe) is a problem ('p')
	// whether or not the secondary holds it: there is nothing to copy. A secondary file
	// of the length -1 is never the same as a master file, checksums or not.
	//
	// A pair whose names differ only in letter case is an update ('u') even when it is
	// otherwise the same, so that the secondary takes the master's spelling; a deletion
	// below a folder so paired names the folder in the master's spelling.
	//
	// The list is replaced in every case. An empty master (a missing master folder,
	// say) deletes nothing: false with an empty list when the secondary has entries.
	// An empty secondary is compared like any other: every master entry not excluded
	// is new.
	bool Compare(const FolderSnapshot& master, const FolderSnapshot& secondary, const String& folder,
	             const std::vector<String>& excludedFolders, const std::vector<String>& excludedFiles,
	             int toleranceSeconds);

	// Carries the list out on folder to, copying the file of entry i from from/i.
	// False at the first failure, with the message in lastError.
	//
	// The folder is changed by descriptors: no link in it is ever written through, and an
	// entry that would leave it (a ".." component, an absolute folder with the empty
	// target) is refused. Where the master has a folder and the secondary a file of the
	// same name, or the reverse, the deletion that the list holds for that name runs
	// before the creation, to make room. A link in the folder is never followed: a
	// deletion removes the link, a write replaces it (what it points to stays as it
	// was). A named pipe, socket or device where the master has a file or folder is
	// removed, never opened, and the master's entry made in its place. An update whose
	// secondary file was paired without regard to case replaces that file, which takes
	// the master's name; a folder so paired is renamed, with what it holds. The paired
	// entry is told by its name alone: when the folder holds more than one that the
	// list neither deletes nor writes, none is taken (the master's entry is only
	// written, and the next comparison deletes what is left over). A problem entry of a master file that
	// is not a regular one (the length -1) is skipped; the rest of the list is carried
	// out, and then the skip is reported (false, with the first such target in
	// lastError). With TO_RECYCLE_BIN deleted files go to the recycle bin from their
	// folder's descriptor.
	bool ApplyToFolder(String to, String from, int flags);

	String ToText() const;
	bool Save(const char* file) const;
	// False at once for what is not a regular file (a device, a pipe).
	bool Load(const char* file);
};

// The system's message text for the calling thread's last error.
String Win32ErrorMessage();

} // namespace talvex
