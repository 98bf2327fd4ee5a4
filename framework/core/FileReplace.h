#pragma once
// The atomic replace: a file's new content is written whole to a temporary file in the
// same folder, synced, given the old file's protection and renamed over it, and the
// folder is synced. A failure at any step leaves the old file as it was and removes
// the temporary; readers see the old content or the new one, never a mix.
//
// - A target that the caller could not open for writing (a read-only file, one of
//   another user) is refused with EACCES and left untouched, although renaming over
//   it would only need the folder's write permission.
// - The new file keeps the old one's permission bits and, where the caller may set
//   them, its owner and group. A new file gets 0666 as the umask allows.
// - Where the caller may write the old file but cannot give the new one its owner and
//   group (a file of another user with mode 0666, say), and SetMode was not called, the
//   content is written in place instead, as editors do: once it is whole in the
//   temporary, it is copied into the old file through a descriptor, the file is cut to
//   its length and synced. The file keeps its owner, group, mode and hard links, but
//   without the promise above: a failure then can leave it in part.
// - A symbolic link is written through: what it points to is replaced, the link stays.
// - Replacing by rename breaks hard links: the other names of the old file keep the
//   old content.
// - An existing target that is not a regular file (a device, a named pipe) cannot be
//   renamed over; it is opened and written in place, without the above promises.
#include <framework/core/FileIo.h>
#include <framework/core/String.h>

#include <ctime>
#include <sys/types.h>

namespace fw {

class FileReplacement {
public:
	explicit FileReplacement(String path) : path(std::move(path)) {}
	// The file `relative` below the folder `dirfd` (see FolderAt.h): nothing on the way
	// and not the file itself may be a symbolic link (ELOOP), and only a regular file
	// is replaced (EINVAL for a device or pipe). `dirfd` must stay open until Commit.
	FileReplacement(int dirfd, String relative) : path(std::move(relative)), base(dirfd) {}
	~FileReplacement(); // removes the temporary unless committed
	FileReplacement(const FileReplacement&) = delete;
	FileReplacement& operator=(const FileReplacement&) = delete;

	// Checks the target and creates the temporary. False with errno when the target
	// is refused (EACCES, EISDIR, ...) or no temporary can be made beside it.
	bool Open();
	// The descriptor to write the new content to (-1 before Open).
	int Descriptor() const { return fd.Get(); }

	// The write loop on Descriptor(); after a failure every later call and Commit fail.
	bool Write(const void* data, size_t size);
	bool Write(const String& data) { return Write(data.data(), data.size()); }

	// The permission bits of the result instead of the old file's.
	void SetMode(mode_t mode)
	{
		this->mode = mode & 07777;
		modeSet = true;
	}
	// The last access and write times of the result (as futimens takes them).
	void SetTimes(const timespec& access, const timespec& write);
	// Makes a new file only, before Open: an existing target (a link too) is refused
	// with EEXIST, and so is one that another process creates while the content is
	// written (Commit then fails with EEXIST and removes the temporary).
	void SetNoReplace() { noReplace = true; }

	// Puts the new content in place; true once the rename has happened.
	bool Commit();
	// Gives up: the temporary is removed, the target stays as it was.
	void Abandon();

	// The file that is replaced: the path given, a symbolic link followed (below a
	// folder descriptor: the relative path given).
	const String& Target() const { return target; }

private:
	enum class Checked {
		Refused,
		Replace,
		InPlace
	};
	// Opens the folder that holds the file to replace and names it there (a link
	// given as the path is resolved).
	bool ResolveTarget();
	Checked CheckTarget();
	// Creates the temporary beside the target.
	bool CreateTemporary();
	bool CommitInPlace();

	String path;
	int base = -1; // the folder below which `path` lies, or -1 for a plain path
	String target;
	String name;      // of the target in `folder`
	String temporary; // name in `folder`; empty when writing in place
	Fd folder;
	Fd fd;
	mode_t mode = 0;
	mode_t oldMode = 0;
	bool modeSet = false;
	bool noReplace = false;
	uid_t owner = uid_t(-1);
	gid_t group = gid_t(-1);
	bool failed = false;
	bool timesSet = false;
	timespec times[2] = {};
};

// SaveFile (FileSystem.h) is the whole-content form of this class.

} // namespace fw
