/*
 * Maps the write bits of the owner, group and others to read-only flags and back. Writing clears
 * the bit for a read-only class; otherwise it sets the bit, for group and others only where the
 * process umask allows it. chmod is called only when the mode changes.
 */
#include <platform/FileAttributes.h>

#include <cstdio>
#include <sys/stat.h>

namespace platform {

namespace {

mode_t CurrentUmask()
{
	// Read from the kernel's status file: calling umask() would change it process-wide.
	mode_t mask = 022;
	if(FILE* f = std::fopen("/proc/self/status", "r")) {
		char line[256];
		while(std::fgets(line, sizeof line, f))
			if(std::sscanf(line, "Umask: %o", &mask) == 1)
				break;
		std::fclose(f);
	}
	return mask;
}

} // namespace

bool ReadReadOnly(const fw::String& path, bool& user, bool& group, bool& other)
{
	struct stat st;
	if(stat(path.c_str(), &st) != 0)
		return false;
	other = !(st.st_mode & S_IWOTH);
	group = !(st.st_mode & S_IWGRP);
	user = !(st.st_mode & S_IWUSR);
	return true;
}

bool WriteReadOnly(const fw::String& path, bool user, bool group, bool other)
{
	struct stat st;
	if(stat(path.c_str(), &st) != 0)
		return false;
	// Example: with umask 022 and mode 0644, all three flags false keep 0644, because the umask
	// blocks group and other writes, so the call returns true without chmod.
	mode_t allowed = ~CurrentUmask();
	mode_t mode = st.st_mode & 07777;
	const struct { bool readOnly; mode_t bit; } classes[] = {
		{user, S_IWUSR}, {group, S_IWGRP}, {other, S_IWOTH},
	};
	for(const auto& c : classes) {
		if(c.readOnly)
			mode &= ~c.bit;
		else if(c.bit == S_IWUSR || (allowed & c.bit)) // the owner may always get it back
			mode |= c.bit;
	}
	if(mode == (st.st_mode & 07777))
		return true;
	return chmod(path.c_str(), mode) == 0;
}

} // namespace platform
