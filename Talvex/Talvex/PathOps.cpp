#include <Talvex/Talvex/PathOps.h>

#include <Talvex/Talvex/FileOps.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/Path.h>
#include <framework/core/Text.h>

using namespace fw;

namespace talvex {

bool HasParentFolder(const String& path)
{
	return !path.empty() && path != "/";
}

String ParentFolder(const String& path)
{
	if(!HasParentFolder(path))
		return path;
	size_t n = path.size();
	if(path.back() == '/')
		n--;
	if(n == 0)
		return String();
	size_t slash = path.rfind('/', n - 1);
	if(slash == String::npos)
		return String();
	return path.substr(0, slash == 0 ? 1 : slash); // the root keeps its separator
}

String NextFolderBelow(const String& base, const String& path)
{
	size_t slash = path.find('/', base.size() + 1);
	return slash == String::npos ? path : path.substr(0, slash);
}

namespace {

// One step of the disk-case walk; `found` tells whether the disk has the component.
bool AppendComponent(String& built, const String& full, bool& found)
{
	size_t start = built.size() + 1;
	size_t end = start <= full.size() ? full.find('/', start) : String::npos;
	bool more = end != String::npos;
	String component = start <= full.size() ? full.substr(start, more ? end - start : String::npos) : String();
	built += '/';
	// The component is searched as a pattern, and names may hold "*" or "?" here: of
	// the names that differ from it in letter case only, the exact one is taken when
	// the disk has it, else the first (two such names are two files here).
	String taken;
	for(FindFile ff(built + component); ff; ff.Next())
		if(ff.GetName() == component) {
			taken = component;
			break;
		}
		else if(taken.empty() && EqualsAsciiNoCase(ff.GetName(), component))
			taken = ff.GetName();
	found = !taken.empty();
	built += found ? taken : component;
	return more;
}

} // namespace

bool AppendComponentWithDiskCase(String& built, const String& full)
{
	bool found;
	return AppendComponent(built, full, found);
}

// Linux folders are case-sensitive, so the existence test is made step by step on
// the names as the disk spells them, not on the path as given.
String PathWithDiskCase(const String& path)
{
	String full = GetFullPath(path);
	if(full == "/")
		return FindFile("/*") ? full : String();
	if(full.back() == '/')
		return String(); // a search on it finds nothing
	String result;
	result.reserve(full.size());
	bool more, found;
	do {
		more = AppendComponent(result, full, found);
		if(!found)
			return String();
	} while(more);
	return result;
}

bool CreateFolderWithParents(const char* path)
{
	if(!RealizePath(path))
		return false;
	return DirectoryCreate(path);
}

bool DeleteMatching(const char* pattern, int flags)
{
	String folder = GetFileDirectory(pattern);
	for(FindFile ff(pattern); ff; ff.Next()) {
		String path = AppendFileName(folder, ff.GetName());
		if(ff.IsDirectory()) // a link is not: it is deleted as a file, never followed
			DeleteFolderDeep(path);
		else
			DeleteFileWithFlags(path.c_str(), flags);
	}
	return !folder.empty() && DirectoryDelete(folder);
}

} // namespace talvex
