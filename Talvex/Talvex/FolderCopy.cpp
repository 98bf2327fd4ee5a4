#include <Talvex/Talvex/FolderCopy.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/Path.h>

#include <climits>
#include <cstdlib>

using namespace fw;

namespace talvex {

namespace {

bool IsInside(const char* inner, const char* outer)
{
	char a[PATH_MAX], b[PATH_MAX];
	if(!realpath(inner, a) || !realpath(outer, b))
		return false;
	String in = a, out = b;
	return in == out || in.compare(0, out.size() + 1, out == "/" ? out : out + "/") == 0;
}

} // namespace

bool CopyFolder(const char* source, const char* destination)
{
	if(IsInside(destination, source))
		return false;
	return CopyFolderLevel(source, destination, String());
}

bool CopyFolderLevel(const char* source, const char* destination, const String& relative)
{
	String from = AppendFileName(source, relative);
	String to = AppendFileName(destination, relative);
	for(FindFile ff(AppendFileName(from, "*.*")); ff; ff.Next()) {
		String name = ff.GetName();
		if(ff.IsDirectory()) {
			String folder = AppendFileName(to, name);
			if(!DirectoryCreate(folder) && !DirectoryExists(folder))
				return false;
			if(!CopyFolderLevel(source, destination, AppendFileName(relative, name)))
				return false;
		}
		else if(!FileCopy(AppendFileName(from, name), AppendFileName(to, name)))
			return false;
	}
	return true;
}

} // namespace talvex
