#include <platform/FileAttributes.h>

#include <framework/core/FileSystem.h>
#include <framework/core/SysCalls.h>

#include <cerrno>
#include <fcntl.h>

namespace platform {

using fw::Sys;

bool ReadReadOnly(const fw::String& path, bool& user, bool& group, bool& other)
{
	struct stat st;
	if(Sys().fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		return false;
	other = !(st.st_mode & S_IWOTH);
	group = !(st.st_mode & S_IWGRP);
	user = !(st.st_mode & S_IWUSR);
	return true;
}

bool WriteReadOnly(const fw::String& path, bool user, bool group, bool other)
{
	struct stat st;
	if(Sys().fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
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
	// Not followed even when the entry has become a link since it was looked at.
	return Sys().fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace platform
