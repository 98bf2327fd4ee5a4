/*
 * Thin wrappers that pass recycle-bin requests on to the platform trash functions.
 */
#include <Talvex/Talvex/RecycleBin.h>

#include <framework/core/FileSystem.h>
#include <framework/platform/Trash.h>

using namespace fw;

namespace talvex {

bool MoveToRecycleBin(const char* path)
{
	// Only the path form checks that the entry exists; the descriptor form goes straight to the
	// platform.
	if(!FileExists(path) && !DirectoryExists(path))
		return false;
	return platform::MoveToTrash(path);
}

bool MoveToRecycleBinAt(int dirfd, const String& name)
{
	return platform::MoveToTrashAt(dirfd, name);
}

int64 RecycleBinItemCount()
{
	return platform::TrashItemCount();
}

bool ClearRecycleBin()
{
	return platform::EmptyTrash();
}

} // namespace talvex
