#include <framework/platform/FileAttributes.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/SysCalls.h>

#include <cerrno>
#include <fcntl.h>
#include <string>

namespace platform {

using fw::Sys;

int OpenEntry(const fw::String& path)
{
	return fw::OpenAt(AT_FDCWD, path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

bool ReadReadOnly(int entry, bool& user, bool& group, bool& other)
{
	struct stat st;
	if(Sys().fstat(entry, &st) != 0)
		return false;
	other = !(st.st_mode & S_IWOTH);
	group = !(st.st_mode & S_IWGRP);
	user = !(st.st_mode & S_IWUSR);
	return true;
}

bool WriteReadOnly(int entry, bool user, bool group, bool other)
{
	struct stat st;
	if(Sys().fstat(entry, &st) != 0)
		return false;
	mode_t allowed = ~fw::CurrentUmask();
	mode_t mode = st.st_mode & 07777;
	const struct {
		bool readOnly;
		mode_t bit;
	} classes[] = {
		{user, S_IWUSR},
		{group, S_IWGRP},
		{other, S_IWOTH},
	};
	for(const auto& c : classes) {
		if(c.readOnly)
			mode &= ~c.bit;
		else if(c.bit == S_IWUSR || (allowed & c.bit)) // the owner may always get it back
			mode |= c.bit;
	}
	if(mode == (st.st_mode & 07777))
		return true;
	if(S_ISLNK(st.st_mode)) {
		errno = EOPNOTSUPP;
		return false;
	}
	// A descriptor opened with O_PATH takes no fchmod; its /proc name leads to the
	// entry itself, which is no link (see above), whatever its path names by now.
	fw::String self = "/proc/self/fd/" + std::to_string(entry);
	return Sys().fchmodat(AT_FDCWD, self.c_str(), mode, 0) == 0;
}

bool ReadReadOnly(const fw::String& path, bool& user, bool& group, bool& other)
{
	fw::Fd entry(OpenEntry(path));
	return entry && ReadReadOnly(entry.Get(), user, group, other);
}

bool WriteReadOnly(const fw::String& path, bool user, bool group, bool other)
{
	fw::Fd entry(OpenEntry(path));
	return entry && WriteReadOnly(entry.Get(), user, group, other);
}

} // namespace platform
