#include <framework/platform/linux/Mounts.h>

#include <framework/platform/SystemRoot.h>

#include <framework/core/FileIo.h>

#include <climits>
#include <cstdio>
#include <mntent.h>

namespace platform {

std::vector<MountEntry> ReadMounts()
{
	std::vector<MountEntry> mounts;
	// Read through framework/core like every other file, then parsed from memory by the
	// C library's reader, which decodes the octal escapes (\040 for a blank, ...).
	fw::String text;
	if(!fw::LoadFile(SystemFile("/proc/self/mounts"), text) || text.empty())
		return mounts;
	FILE* table = fmemopen(text.data(), text.size(), "r");
	if(!table)
		return mounts;
	mntent entry;
	char buffer[4 * PATH_MAX];
	while(getmntent_r(table, &entry, buffer, sizeof(buffer)))
		if(*entry.mnt_dir && *entry.mnt_type) // a line with fewer fields is no entry
			mounts.push_back({entry.mnt_fsname, entry.mnt_dir, entry.mnt_type});
	endmntent(table);
	return mounts;
}

} // namespace platform
