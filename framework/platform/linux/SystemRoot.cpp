/*
 * Prefixes absolute system paths with an optional root kept in a function-local static, so file
 * lookups can be pointed at another tree. An empty root means the real one. ScopedSystemRoot saves
 * the current root when constructed and puts it back when destroyed. ReadMounts reads the mount
 * table through the same prefix.
 */
#include <framework/platform/SystemRoot.h>

#include <climits>
#include <cstdio>
#include <mntent.h>

namespace platform {

namespace {

fw::String& Root()
{
	static fw::String root;
	return root;
}

} // namespace

fw::String SystemFile(const fw::String& path)
{
	return Root().empty() ? path : Root() + path;
}

void SetSystemRootForTesting(const fw::String& root)
{
	// "/" and "" both mean no prefix, and trailing slashes are dropped, so a root of "/r/" with
	// the path "/etc" gives "/r/etc".
	Root() = root == "/" ? fw::String() : root;
	while(!Root().empty() && Root().back() == '/')
		Root().pop_back();
}

const fw::String& SystemRoot()
{
	static const fw::String slash = "/";
	return Root().empty() ? slash : Root();
}

ScopedSystemRoot::ScopedSystemRoot(const fw::String& root) : previous(SystemRoot())
{
	SetSystemRootForTesting(root);
}

ScopedSystemRoot::~ScopedSystemRoot()
{
	SetSystemRootForTesting(previous);
}

std::vector<MountEntry> ReadMounts()
{
	std::vector<MountEntry> mounts;
	FILE* table = setmntent(SystemFile("/proc/self/mounts").c_str(), "r");
	if(!table)
		return mounts;
	// getmntent_r decodes the octal escapes (\040 for a blank, ...) of the fields.
	mntent entry;
	char buffer[4 * PATH_MAX];
	while(getmntent_r(table, &entry, buffer, sizeof(buffer)))
		if(*entry.mnt_dir && *entry.mnt_type) // a line with fewer fields is no entry
			mounts.push_back({entry.mnt_fsname, entry.mnt_dir, entry.mnt_type});
	endmntent(table);
	return mounts;
}

} // namespace platform
