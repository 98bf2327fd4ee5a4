// Carrying out a difference list on a folder or on a snapshot.
//
// The folder is changed by descriptors: the target folder is opened once, and the folder
// of each entry below it without following a link, so another process that swaps a
// folder for a link while the list is applied cannot send a write or a deletion outside.
#include <Talvex/snapshot/FolderDiff.h>
#include <Talvex/Talvex/FileFlags.h>
#include <Talvex/Talvex/FileOps.h>
#include <Talvex/Talvex/FolderCopy.h>
#include <Talvex/Talvex/RecycleBin.h>
#include <Talvex/snapshot/SnapshotDetail.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FolderAt.h>
#include <framework/core/Format.h>
#include <framework/core/Path.h>
#include <framework/core/Text.h>
#include <framework/core/Translate.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

using namespace fw;

namespace talvex {

namespace {

// A difference list may come from a file: an entry whose path would leave the target
// folder (a ".." component, a name that is empty, "." or holds "/", an absolute folder)
// is refused.
bool StaysInside(const DiffEntry& e, const String& to)
{
	// The entry's folder is relative to the target; with the current folder as the
	// target (an empty one) a folder that starts with "/" would name a path from the root.
	if(to.empty() && !e.relFolder.empty() && e.relFolder[0] == '/')
		return false;
	if(e.name.empty() || e.name == "." || e.name == ".." || e.name.find('/') != String::npos)
		return false;
	size_t start = 0;
	for(;;) {
		size_t end = e.relFolder.find('/', start);
		String part = e.relFolder.substr(start, end == String::npos ? String::npos : end - start);
		if(part == "..")
			return false;
		if(end == String::npos)
			return true;
		start = end + 1;
	}
}

// The path of an entry below the target folder, with the kind it must have.
String NameKey(const DiffEntry& e, bool isFolder)
{
	return String(1, isFolder ? 'd' : 'f') + e.relFolder + '\0' + e.name;
}

// The folder that holds an entry, opened below the target by its descriptor without
// following a link on the way (ELOOP where one stands).
int OpenEntryFolder(int root, const DiffEntry& e)
{
	String relative = !e.relFolder.empty() && e.relFolder[0] == '/' ? e.relFolder.substr(1) : e.relFolder;
	int fd = OpenFolderBeneath(root, relative);
	if(fd >= 0 || errno != ENOTDIR)
		return fd;
	// The walk by components reports a link on the way as "not a folder".
	String prefix;
	for(size_t start = 0; start <= relative.size();) {
		size_t end = std::min(relative.find('/', start), relative.size());
		prefix = AppendFileName(prefix, relative.substr(start, end - start));
		struct stat st;
		if(StatBeneath(root, prefix, st) && S_ISLNK(st.st_mode)) {
			errno = ELOOP;
			return -1;
		}
		start = end + 1;
	}
	errno = ENOTDIR;
	return -1;
}

// A master file that the scan could not take as a regular file (a link, a named pipe,
// a socket, a device, or one it could not describe) is a problem entry with the length
// -1: there is nothing to copy for it.
bool IsUncopiable(const DiffEntry& e)
{
	return e.action == 'p' && !e.isFolder && e.lengthMaster == uint64(-1);
}

class FolderApplier {
public:
	FolderApplier(FolderDiff& diff, const String& to, const String& from, int flags,
	              const std::unordered_map<String, int>& deletions, const std::unordered_set<String>& writes)
		: diff(diff), to(to), from(from), flags(flags), deletions(deletions), writes(writes),
		  root(OpenFolder(to.empty() ? String(".") : to)), rootError(root ? 0 : errno)
	{
	}

	bool Apply(int i)
	{
		const DiffEntry& e = diff.entries[i];
		const bool write = e.action == 'n' || e.action == 'u', remove = e.action == 'd';
		if(IsUncopiable(e)) {
			if(skipped++ == 0)
				firstSkipped = AppendFileName(to, AppendFileName(e.relFolder, e.name));
			return true;
		}
		if(!write && !remove)
			return true;
		target = AppendFileName(to, AppendFileName(e.relFolder, e.name));
		if(!StaysInside(e, to))
			return Failed(write, EINVAL);
		Fd folder(root ? OpenEntryFolder(root.Get(), e) : -1);
		if(!folder) {
			int error = root ? errno : rootError;
			// Nothing to delete in a folder that is not there.
			return remove && (error == ENOENT || error == ENOTDIR) ? true : Failed(write, error);
		}
		const int dir = folder.Get();
		struct stat st;
		bool exists = StatBeneath(dir, e.name, st);
		if(!exists && errno != ENOENT) // what is there is unknown, so nothing is done
			return Failed(write, errno);
		const bool isDir = exists && S_ISDIR(st.st_mode);
		const String at = detail::PathAt(dir, e.name);
		// A link is never written through nor followed: a write replaces the link itself
		// (what it points to is left alone), and a deletion removes it, whatever it
		// points to.
		bool removed = false;
		if(exists && S_ISLNK(st.st_mode)) {
			if(remove)
				return Unlink(dir, e.name) || Failed(false, errno);
			if(!UnlinkBeneath(dir, e.name))
				return Failed(true, errno);
			exists = false;
			removed = true;
		}
		// A named pipe, a socket or a device where the master has a file or a folder is
		// removed, never opened, and the master's entry is made in its place.
		else if(exists && write && !isDir && !S_ISREG(st.st_mode)) {
			if(!UnlinkBeneath(dir, e.name))
				return Failed(true, errno);
			exists = false;
			removed = true;
		}
		if((e.action == 'u' || remove) && exists && isDir == e.isFolder && !MarkReadOnly(at.c_str(), false)) {
			diff.SetError(t_("Not possible to modify ") + target);
			return false;
		}
		bool ok;
		// An update whose target is not there was paired with a name that differs in
		// letter case (unless what stood there was just removed).
		const bool twinned = write && !exists && e.action == 'u' && !removed;
		if(write && e.isFolder)
			ok = isDir || (twinned ? RespellCaseTwin(i, dir) : MakeFolderBeneath(dir, e.name));
		else if(twinned)
			ok = ReplaceCaseTwin(i, dir);
		else if(write)
			ok = (!exists || isDir || MarkReadOnly(at.c_str(), false)) &&
			     detail::CopyFileInto(AppendFileName(from, FormatInt(i)), dir, e.name);
		else if(e.isFolder) // outright, never to the recycle bin
			ok = !isDir || DeleteTreeAt(dir, e.name);
		else
			ok = !exists || isDir || Unlink(dir, e.name);
		return ok || Failed(write, errno);
	}

	// The problem entries that had nothing to copy are reported once the rest of the
	// list is carried out.
	bool ReportSkipped()
	{
		if(skipped == 0)
			return true;
		String text = t_("Not possible to create ") + firstSkipped + ". " +
		              t_("The master holds no regular file there");
		if(skipped > 1)
			text += " (" + FormatInt(skipped - 1) + " " + t_("more entries skipped") + ")";
		diff.SetError(text);
		return false;
	}

private:
	// Deletes a file or link of the folder dir as the flags say; the recycle bin takes
	// it from the folder's descriptor.
	bool Unlink(int dir, const String& name)
	{
		if(flags & TO_RECYCLE_BIN)
			return MoveToRecycleBinAt(dir, name);
		return DeleteFileWithFlags(detail::PathAt(dir, name).c_str(), flags);
	}

	// The entry of the folder dir that an update of entry i was paired with: of the
	// same kind, named as the entry but for letter case, and neither deleted nor written
	// by the list. The number of such entries, twin naming one of them; only one can be
	// taken, as which of several was paired is not known. -1 when dir cannot be listed.
	int CaseTwins(int i, int dir, String& twin)
	{
		const DiffEntry& e = diff.entries[i];
		std::vector<FolderEntry> listed;
		if(!ListFolder(dir, listed))
			return -1;
		const String lower = ToLower(e.name);
		int found = 0;
		for(const FolderEntry& f : listed) {
			if((f.kind == EntryKind::Folder) != e.isFolder || f.name == e.name || ToLower(f.name) != lower)
				continue;
			DiffEntry other = e;
			other.name = f.name;
			const String key = NameKey(other, e.isFolder);
			if(deletions.count(key) || writes.count(key))
				continue;
			twin = f.name;
			found++;
		}
		return found;
	}

	// A file update paired without regard to case ("C.txt" for the master's "c.txt"):
	// the new content is written under the master's name, then the old name goes. With
	// no twin to take, the file is simply written.
	bool ReplaceCaseTwin(int i, int dir)
	{
		const DiffEntry& e = diff.entries[i];
		const String source = AppendFileName(from, FormatInt(i));
		String twin;
		const int twins = CaseTwins(i, dir, twin);
		if(twins != 1)
			return twins >= 0 && detail::CopyFileInto(source, dir, e.name);
		return detail::CopyFileInto(source, dir, e.name) && (UnlinkBeneath(dir, twin) || errno == ENOENT);
	}

	// A folder paired without regard to case ("dir" for the master's "Dir") is renamed
	// to the master's name, with all it holds, which need not be copied again. With no
	// twin to take, the folder is made.
	bool RespellCaseTwin(int i, int dir)
	{
		const DiffEntry& e = diff.entries[i];
		String twin;
		const int twins = CaseTwins(i, dir, twin);
		if(twins != 1)
			return twins >= 0 && MakeFolderBeneath(dir, e.name);
		return RenameNoReplace(dir, twin, dir, e.name);
	}

	bool Failed(bool write, int error)
	{
		errno = error;
		diff.SetError(write ? t_("Not possible to create ") + target + ". " + Win32ErrorMessage()
		                    : t_("Not possible to delete") + String(" ") + target + ". " + Win32ErrorMessage());
		return false;
	}

	FolderDiff& diff;
	const String& to;
	const String& from;
	const int flags;
	const std::unordered_map<String, int>& deletions;
	const std::unordered_set<String>& writes;
	Fd root;
	const int rootError;
	String target;
	int skipped = 0;
	String firstSkipped;
};

} // namespace

String Win32ErrorMessage()
{
	char buf[256];
	// The GNU strerror_r may return a static text instead of filling buf.
	return strerror_r(errno, buf, sizeof buf);
}

bool FolderDiff::ApplyToFolder(String to, String from, int flags)
{
	// Where the master has a folder and the secondary a file of the same name (or the
	// reverse), the list holds a deletion of the one after the creation of the other:
	// that deletion runs first, to make room.
	std::unordered_map<String, int> deletions;
	// The names the list writes, which no update paired without regard to case takes.
	std::unordered_set<String> writes;
	for(int i = 0; i < GetCount(); i++)
		if(entries[i].action == 'd')
			deletions.try_emplace(NameKey(entries[i], entries[i].isFolder), i);
		else if(entries[i].action == 'n' || entries[i].action == 'u')
			writes.insert(NameKey(entries[i], entries[i].isFolder));
	std::vector<bool> done(GetCount(), false);
	FolderApplier applier(*this, to, from, flags, deletions, writes);
	for(int i = 0; i < GetCount(); i++) {
		if(done[i])
			continue;
		const DiffEntry& e = entries[i];
		if(e.action == 'n' || e.action == 'u') {
			auto room = deletions.find(NameKey(e, !e.isFolder));
			if(room != deletions.end() && room->second > i && !done[room->second]) {
				done[room->second] = true;
				if(!applier.Apply(room->second))
					return false;
			}
		}
		done[i] = true;
		if(!applier.Apply(i))
			return false;
	}
	return applier.ReportSkipped();
}

bool FolderSnapshot::ApplyDiff(const FolderSnapshot& source, const FolderDiff& diff)
{
	basePath = source.basePath;
	fileCount = source.fileCount;
	folderCount = source.folderCount;
	totalSize = source.totalSize;
	useId = source.useId;
	// As many entries as the source counts; source may be this snapshot itself.
	const size_t n = size_t(std::max(0, source.GetCount()));
	std::vector<SnapshotEntry> copy(source.entries.begin(),
	                                source.entries.begin() + std::min(n, source.entries.size()));
	copy.resize(n);
	entries = std::move(copy);

	for(const DiffEntry& e : diff.entries) {
		if(e.action == 'n') {
			entries.emplace_back(e.isFolder, e.name, e.relFolder, int64(e.lengthMaster), e.timeMaster,
			                     int64(e.idMaster));
			(e.isFolder ? folderCount : fileCount)++;
			continue;
		}
		int k = Find(e.relFolder, e.name, e.isFolder);
		if(k < 0)
			return false;
		switch(e.action) {
		case 'd':
			entries.erase(entries.begin() + k);
			(e.isFolder ? folderCount : fileCount)--;
			break;
		case 'u':
			// An entry paired without regard to case takes the master's name, as in the
			// folder; the folder above it is respelled by its own entry.
			entries[k].name = e.name;
			entries[k].id = int64(e.idMaster);
			entries[k].length = int64(e.lengthMaster);
			entries[k].time = e.timeMaster;
			break;
		case 'p':
			SetError(t_("Problem found"));
			return false;
		default:
			break;
		}
	}
	return true;
}

} // namespace talvex
