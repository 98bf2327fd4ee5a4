#include <Talvex/Talvex/PathOps.h>

#include <Talvex/Talvex/FileOps.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/Path.h>

#include <cctype>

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

bool SameLetters(const String& a, const String& b)
{
	if(a.size() != b.size())
		return false;
	for(size_t i = 0; i < a.size(); i++)
		if(std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
			return false;
	return true;
}

// One step of the disk-case walk; `found` tells whether the disk has the component.
bool AppendComponent(String& built, const String& full, bool& found)
{
	size_t start = built.size() + 1;
	size_t end = start <= full.size() ? full.find('/', start) : String::npos;
	bool more = end != String::npos;
	String component = start <= full.size() ? full.substr(start, more ? end - start : String::npos) : String();
	built += '/';
	// The component is searched as a pattern; names may hold "*" or "?" here, so the
	// entry taken is the one that differs from it in letter case only.
	for(FindFile ff(built + component); ff; ff.Next())
		if(SameLetters(ff.GetName(), component)) {
			built += ff.GetName();
			found = true;
			return more;
		}
	built += component;
	found = false;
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
