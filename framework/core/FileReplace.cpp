#include <framework/core/FileReplace.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FolderAt.h>
#include <framework/core/Path.h>
#include <framework/core/SysCalls.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fw {

namespace {

// A short hidden name: the target's name plus a suffix could pass the name limit.
String TemporaryName()
{
	static std::atomic<uint64> counter{0};
	uint64 x = uint64(std::chrono::steady_clock::now().time_since_epoch().count()) ^
	           (uint64(getpid()) << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
	x ^= x >> 31;
	x *= 0xBF58476D1CE4E5B9ull;
	x ^= x >> 29;
	static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
	String name = ".talvex-";
	for(int i = 0; i < 8; i++, x /= 36)
		name += digits[x % 36];
	return name;
}

// The missing file that the dangling link `path` points to, through a chain of links as
// the system follows it, so that the new file is made there by the same temporary and
// rename as any other (a failure leaves no part of it).
bool DanglingTarget(const String& path, String& target)
{
	target = path;
	for(int hop = 0; hop < 40; hop++) {
		struct stat st;
		if(Sys().fstatat(AT_FDCWD, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
			return errno == ENOENT;
		if(!S_ISLNK(st.st_mode))
			return true; // made meanwhile: replaced like any file that is there
		String next = GetSymLinkPath(target);
		if(next.empty())
			return false;
		target = next;
	}
	errno = ELOOP;
	return false;
}

} // namespace

FileReplacement::~FileReplacement()
{
	Abandon();
}

void FileReplacement::SetTimes(const timespec& access, const timespec& write)
{
	times[0] = access;
	times[1] = write;
	timesSet = true;
}

bool FileReplacement::Open()
{
	Abandon();
	failed = false;
	owner = uid_t(-1);
	group = gid_t(-1);
	if(!ResolveTarget())
		return false;
	switch(CheckTarget()) {
	case Checked::Refused: return false;
	case Checked::InPlace: return true;
	case Checked::Replace: break;
	}
	return CreateTemporary();
}

bool FileReplacement::ResolveTarget()
{
	target = path;
	String dir;
	if(base >= 0) {
		name = GetFileName(path);
		dir = GetFileDirectory(path);
		if(name.empty() || name == "." || name == "..") {
			errno = EISDIR;
			return false;
		}
		folder.Reset(OpenFolderBeneath(base, dir));
		return bool(folder);
	}
	struct stat st;
	bool looked = Sys().fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
	if(!looked && errno != ENOENT)
		return false; // whatever is there, it may not be lost to a failed look
	if(looked && noReplace) {
		errno = EEXIST;
		return false;
	}
	if(looked && S_ISLNK(st.st_mode)) {
		char* resolved = Sys().realpath(path.c_str(), nullptr);
		if(resolved) {
			target = resolved;
			std::free(resolved);
		}
		else if(errno != ENOENT || !DanglingTarget(path, target))
			return false;
	}
	name = GetFileName(target);
	dir = GetFileDirectory(target);
	if(name.empty()) {
		errno = EISDIR;
		return false;
	}
	folder.Reset(OpenFolder(dir.empty() ? String(".") : dir));
	return bool(folder);
}

bool FileReplacement::CreateTemporary()
{
	for(int attempt = 0; attempt < 100; attempt++) {
		String candidate = TemporaryName();
		// Readable too: a commit in place copies the content from it.
		int out = Sys().openat(folder.Get(), candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
		                       0600);
		if(out >= 0) {
			fd.Reset(out);
			temporary = candidate;
			return true;
		}
		if(errno != EEXIST && errno != EINTR)
			return false;
	}
	return false;
}

FileReplacement::Checked FileReplacement::CheckTarget()
{
	struct stat st;
	if(Sys().fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		// Only a missing file is new: whatever is there may not be lost to a failed look.
		return errno == ENOENT ? Checked::Replace : Checked::Refused;
	if(noReplace) {
		errno = EEXIST;
		return Checked::Refused;
	}
	if(S_ISLNK(st.st_mode)) { // never written through (a path's link was resolved above)
		errno = ELOOP;
		return Checked::Refused;
	}
	if(S_ISDIR(st.st_mode)) {
		errno = EISDIR;
		return Checked::Refused;
	}
	if(base >= 0 && !S_ISREG(st.st_mode)) { // inside a tree only files are replaced
		errno = EINVAL;
		return Checked::Refused;
	}
	// Opening for writing is the check that the caller may change the file; it does not
	// change it. O_NONBLOCK: a named pipe without a reader must not wait.
	Fd check(OpenAt(folder.Get(), name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
	if(!check || Sys().fstat(check.Get(), &st) != 0)
		return Checked::Refused;
	if(!S_ISREG(st.st_mode)) {
		Sys().fcntl(check.Get(), F_SETFL, 0);
		fd = std::move(check);
		return Checked::InPlace;
	}
	oldMode = st.st_mode & 07777;
	owner = st.st_uid;
	group = st.st_gid;
	return Checked::Replace;
}

bool FileReplacement::Write(const void* data, size_t size)
{
	if(failed || !fd)
		return false;
	if(!WriteFull(fd.Get(), data, size))
		failed = true;
	return !failed;
}

bool FileReplacement::Commit()
{
	if(failed || !fd) {
		int saved = errno;
		Abandon();
		errno = saved ? saved : EBADF;
		return false;
	}
	if(temporary.empty()) { // written in place
		bool ok = fd.Close();
		failed = true;
		return ok;
	}
	int in = fd.Get();
	if(owner != uid_t(-1) && Sys().fchown(in, owner, group) != 0) {
		// A file of another owner or group that the caller may write: renaming the
		// temporary over it would hand the file to the caller.
		if(errno == EPERM && !modeSet)
			return CommitInPlace();
		Sys().fchown(in, uid_t(-1), group); // the group alone where the owner cannot be given
	}
	bool ok = Sys().fchmod(in, modeSet ? mode : owner != uid_t(-1) ? oldMode
	                                                               : NewFileMode()) == 0 &&
	          (!timesSet || Sys().futimens(in, times) == 0) && SyncFile(in) && fd.Close() &&
	          (noReplace ? RenameNoReplace(folder.Get(), temporary, folder.Get(), name)
	                     : Sys().renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) == 0);
	if(!ok) {
		int saved = errno;
		Abandon();
		errno = saved;
		return false;
	}
	temporary.clear();
	// The rename is done: a failed sync of the folder cannot undo it, so it only
	// leaves the new name less durable.
	SyncFile(folder.Get());
	folder.Reset();
	failed = true; // committed: nothing more to write
	return true;
}

bool FileReplacement::CommitInPlace()
{
	Fd out(OpenAt(folder.Get(), name, O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
	struct stat st;
	bool ok = out && Sys().fstat(out.Get(), &st) == 0;
	if(ok && !S_ISREG(st.st_mode)) { // swapped since it was checked
		errno = EINVAL;
		ok = false;
	}
	off_t length = 0;
	if(ok && Sys().lseek(fd.Get(), 0, SEEK_SET) == 0) {
		char buffer[65536];
		for(;;) {
			ssize_t n = ReadFull(fd.Get(), buffer, sizeof buffer);
			if(n < 0 || !WriteFull(out.Get(), buffer, size_t(n))) {
				ok = false;
				break;
			}
			length += n;
			if(size_t(n) < sizeof buffer)
				break;
		}
	}
	else
		ok = false;
	// The times only where the caller may set them: they are the file's, not the content.
	if(ok && timesSet)
		Sys().futimens(out.Get(), times);
	ok = ok && Sys().ftruncate(out.Get(), length) == 0 && SyncFile(out.Get()) && out.Close();
	int saved = errno;
	Abandon(); // the temporary goes in both cases
	errno = saved;
	return ok;
}

void FileReplacement::Abandon()
{
	fd.Reset();
	if(!temporary.empty()) {
		int saved = errno;
		Sys().unlinkat(folder.Get(), temporary.c_str(), 0);
		errno = saved;
		temporary.clear();
	}
	folder.Reset();
	failed = true;
}

} // namespace fw
