/*
 * Works out where an export writes and whether wiping that place is allowed. Paths are made
 * absolute. Folders are resolved by opening them and asking the system for the path of the open
 * descriptor. HoldsAnyOf resolves each source the same way and compares it with the target as a
 * whole path or a path prefix.
 */
#include <Talvex/topics/ExportFolder.h>

#include <framework/core/FileIo.h>
#include <framework/core/FolderAt.h>
#include <framework/core/Path.h>

#include <sys/stat.h>

namespace talvex::detail {

using namespace fw;

namespace {

String Absolute(const String& path)
{
	// A relative path is joined onto the current directory, and "" becomes that directory followed
	// by "/".
	return !path.empty() && path[0] == '/' ? path : GetCurrentDirectory() + "/" + path;
}

String ResolvedFolderPath(const String& path)
{
	Fd folder(OpenFolder(path));
	// "" when the folder cannot be opened.
	return folder ? FolderPathOf(folder.Get()) : String();
}

String Joined(const String& folder, const String& name)
{
	// Avoids "//name" below the root.
	return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

String ResolveOutputFolder(const String& path)
{
	if(path.empty())
		return String();
	String full = Absolute(path);
	// Stops at one character so that "/" survives; "/a/b//" becomes "/a/b".
	while(full.size() > 1 && full.back() == '/')
		full.pop_back();
	const size_t slash = full.rfind('/');
	const String name = full.substr(slash + 1);
	// The name is empty only for "/"; "." and ".." have to be resolved as a whole.
	if(name.empty() || name == "." || name == "..")
		return ResolvedFolderPath(full);
	const String parent = ResolvedFolderPath(slash == 0 ? String("/") : full.substr(0, slash));
	return parent.empty() ? String() : Joined(parent, name);
}

bool IsOtherThanFolderOrLink(const String& resolved)
{
	const size_t slash = resolved.rfind('/');
	// An empty path, one without a slash, or "/" has no last component to stat.
	if(resolved.empty() || slash == String::npos || slash + 1 == resolved.size())
		return false;
	Fd parent(OpenFolder(slash == 0 ? String("/") : resolved.substr(0, slash)));
	struct stat st;
	return parent && StatBeneath(parent.Get(), resolved.substr(slash + 1), st) && !S_ISDIR(st.st_mode) &&
	       !S_ISLNK(st.st_mode);
}

bool HoldsAnyOf(const String& resolved, const std::vector<String>& sources)
{
	if(resolved.empty())
		return false;
	// The trailing slash keeps "/a/bc" from counting as inside "/a/b".
	const String inside = resolved == "/" ? resolved : resolved + "/";
	for(const String& source : sources) {
		String s = ResolvedFolderPath(source);
		if(s.empty())
			s = ResolveOutputFolder(source); // a file, or nothing there
		if(!s.empty() && (s == resolved || s.compare(0, inside.size(), inside) == 0))
			return true;
	}
	return false;
}

} // namespace talvex::detail
