// Copying a folder tree into another by folder descriptors: each folder of both trees
// is opened below the one that holds it without following a link, so another process
// that swaps a folder for a link while the copy runs cannot send it elsewhere.
#include <Talvex/Talvex/FolderCopy.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileReplace.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/FolderAt.h>
#include <framework/core/Path.h>
#include <framework/core/SysCalls.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

using namespace fw;

namespace talvex {

namespace {

// The real path, "" when it cannot be resolved.
String RealPath(const char* path)
{
	char* resolved = Sys().realpath(path, nullptr);
	if(!resolved)
		return String();
	String r = resolved;
	std::free(resolved);
	return r;
}

bool IsInside(const char* inner, const char* outer)
{
	String in = RealPath(inner), out = RealPath(outer);
	if(in.empty() || out.empty())
		return false;
	return in == out || in.compare(0, out.size() + 1, out == "/" ? out : out + "/") == 0;
}

bool Fail(int error)
{
	errno = error;
	return false;
}

// Copies the link `name` of `from` into `to` as a link with the same target text, as
// cp -R does; a file or link of that name in `to` is replaced (the new link is made
// under a temporary name and renamed over it), a folder is not.
bool CopyLink(int from, int to, const String& name)
{
	char buffer[4096];
	ssize_t n = Sys().readlinkat(from, name.c_str(), buffer, sizeof buffer);
	if(n < 0)
		return false;
	if(size_t(n) >= sizeof buffer)
		return Fail(ENAMETOOLONG);
	String target(buffer, size_t(n));
	struct stat st;
	if(StatBeneath(to, name, st) && S_ISDIR(st.st_mode))
		return Fail(EISDIR);
	static std::atomic<unsigned> counter{0};
	String temporary;
	for(int attempt = 0;; attempt++) {
		temporary = ".talvex-link-" + std::to_string(counter++);
		if(MakeLinkBeneath(to, temporary, target))
			break;
		if(errno != EEXIST || attempt == 100)
			return false;
	}
	if(Sys().renameat(to, temporary.c_str(), to, name.c_str()) == 0)
		return true;
	int saved = errno;
	Sys().unlinkat(to, temporary.c_str(), 0);
	return Fail(saved);
}

// Copies a file into `to`, replacing a file of that name there; a link there is
// refused, as a write through it would land outside the destination. The source is
// opened where it was listed, unfollowed: a file swapped for a link or a pipe since is
// refused, not read from elsewhere or waited on.
bool CopyFileEntry(int from, int to, const String& name)
{
	Fd in(OpenFileForReadingBeneath(from, name));
	return in && detail::CopyContentInto(in.Get(), to, name);
}

bool CopyLevel(int from, int to)
{
	std::vector<FolderEntry> entries;
	if(!ListFolder(from, entries))
		return false;
	// In the order FindFile lists them, so that where a copy stops is reproducible.
	std::sort(entries.begin(), entries.end(),
	          [](const FolderEntry& a, const FolderEntry& b) { return ListingBefore(a.name, b.name); });
	for(const FolderEntry& e : entries) {
		if(e.kind == EntryKind::Link) {
			if(!CopyLink(from, to, e.name))
				return false;
			continue;
		}
		if(e.kind != EntryKind::Folder) {
			if(!CopyFileEntry(from, to, e.name))
				return false;
			continue;
		}
		struct stat st;
		if(StatBeneath(to, e.name, st)) {
			if(S_ISLNK(st.st_mode))
				return Fail(ELOOP);
			if(!S_ISDIR(st.st_mode))
				return Fail(EEXIST);
		}
		else if(!MakeFolderBeneath(to, e.name) && errno != EEXIST)
			return false;
		// Both opened unfollowed: a folder swapped for a link since is refused.
		Fd sub(OpenFolderBeneath(from, e.name)), target(OpenFolderBeneath(to, e.name));
		if(!sub || !target || !CopyLevel(sub.Get(), target.Get()))
			return false;
	}
	return true;
}

} // namespace

bool detail::CopyFileInto(const String& from, int dirfd, const String& name)
{
	Fd in(OpenFileForReading(from));
	return in && CopyContentInto(in.Get(), dirfd, name);
}

bool detail::CopyContentInto(int in, int dirfd, const String& name)
{
	struct stat st;
	if(Sys().fstat(in, &st) != 0)
		return false;
	FileReplacement out(dirfd, name);
	if(!out.Open())
		return false;
	out.SetMode(st.st_mode & 0777);
	out.SetTimes(st.st_atim, st.st_mtim);
	static thread_local std::vector<char> buffer(1 << 16);
	for(;;) {
		ssize_t n = ReadFull(in, buffer.data(), buffer.size());
		if(n < 0 || !out.Write(buffer.data(), size_t(n)))
			return false; // the replacement removes its temporary
		if(size_t(n) < buffer.size())
			return out.Commit();
	}
}

bool CopyFolder(const char* source, const char* destination)
{
	if(IsInside(destination, source))
		return false;
	return CopyFolderLevel(source, destination, String());
}

bool CopyFolderLevel(const char* source, const char* destination, const String& relative)
{
	// The two roots are resolved as the system resolves them; below them nothing is
	// followed.
	Fd from(OpenFolder(source));
	if(from && !relative.empty())
		from.Reset(OpenFolderBeneath(from.Get(), relative));
	// A source that is not there has nothing to copy; one that is there but cannot be
	// read is a failure, not an empty copy.
	if(!from)
		return errno == ENOENT || errno == ENOTDIR;
	Fd to(OpenFolder(destination));
	if(to && !relative.empty())
		to.Reset(OpenFolderBeneath(to.Get(), relative));
	if(!to) {
		std::vector<FolderEntry> entries;
		return ListFolder(from.Get(), entries) && entries.empty();
	}
	return CopyLevel(from.Get(), to.Get());
}

} // namespace talvex
