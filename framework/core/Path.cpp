/*
 * Joins, splits and normalizes "/"-separated path text, touching the system only to read the
 * current directory and the home folder. The component functions search backwards for the last "/"
 * and then, within the last component, for the last ".". GetFullPath joins a relative path to
 * GetCurrentDirectory and then resolves "." and ".." on the text alone, without following links.
 */
#include <framework/core/Path.h>

#include <framework/core/Env.h>
#include <framework/core/SysCalls.h>

#include <climits>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace fw {

String AppendFileName(const String& folder, const String& name)
{
	if(folder.empty())
		return name;
	if(folder.back() == '/' || (!name.empty() && name.front() == '/'))
		return folder + name;
	return folder + '/' + name;
}

String GetFileName(const String& path)
{
	size_t slash = path.rfind('/');
	return slash == String::npos ? path : path.substr(slash + 1);
}

String GetFileTitle(const String& path)
{
	String name = GetFileName(path);
	// The dot is searched only in the last component, so "a.d/b" has no extension.
	size_t dot = name.rfind('.');
	return dot == String::npos ? name : name.substr(0, dot);
}

String GetFileExt(const String& path)
{
	String name = GetFileName(path);
	size_t dot = name.rfind('.');
	return dot == String::npos ? String() : name.substr(dot);
}

String GetFileFolder(const String& path)
{
	size_t slash = path.rfind('/');
	if(slash == String::npos)
		return String();
	return slash == 0 ? String("/") : path.substr(0, slash);
}

String GetFileDirectory(const String& path)
{
	size_t slash = path.rfind('/');
	return slash == String::npos ? String() : path.substr(0, slash + 1);
}

String GetFullPath(const String& path)
{
	// Example: "a/../b/" with current directory "/x" gives "/x/a/../b/", parts x, b, then "/x/b/";
	// a ".." above the root is dropped, so "/.." gives "/".
	String full = !path.empty() && path[0] == '/' ? path : AppendFileName(GetCurrentDirectory(), path);
	bool trailing = !path.empty() && path.back() == '/';
	std::vector<String> parts;
	size_t i = 0;
	while(i < full.size()) {
		size_t j = full.find('/', i);
		if(j == String::npos)
			j = full.size();
		String part = full.substr(i, j - i);
		if(part == "..") {
			if(!parts.empty())
				parts.pop_back();
		}
		else if(!part.empty() && part != ".")
			parts.push_back(part);
		i = j + 1;
	}
	String out;
	for(const String& p : parts)
		out += '/' + p;
	if(out.empty() || trailing)
		out += '/';
	return out;
}

String GetCurrentDirectory()
{
	char buffer[PATH_MAX];
	// On failure a relative path's full form is taken from the root.
	return Sys().getcwd(buffer, sizeof buffer) ? String(buffer) : String();
}

String GetHomeDirectory()
{
	if(String home = GetEnv("HOME"); !home.empty())
		return home;
	if(const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
		return pw->pw_dir;
	return String();
}

} // namespace fw
