#include <framework/platform/linux/UserDirs.h>

#include <framework/core/FileIo.h>
#include <framework/core/Path.h>
#include <framework/platform/SystemRoot.h>

#include <framework/core/Env.h>

#include <sstream>

namespace platform {

namespace {

fw::String XdgBase(const char* variable, const char* belowHome)
{
	fw::String v = fw::GetEnv(variable);
	if(!v.empty() && v[0] == '/') // the XDG rule: relative values are ignored
		return v;
	fw::String home = HomeFolder();
	return home.empty() ? fw::String() : home + belowHome;
}

fw::String Trim(const fw::String& s)
{
	size_t b = s.find_first_not_of(" \t\r");
	if(b == fw::String::npos)
		return {};
	return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The value of `key` in a file of KEY=value lines ('#' starts a comment line); the first
// assignment counts. Quotes around the value are removed, a backslash in them escapes the
// next character, as the shell that reads user-dirs.dirs would do.
bool FindAssignment(const fw::String& file, const fw::String& key, fw::String& value)
{
	fw::String text;
	fw::LoadFile(SystemFile(file), text);
	std::istringstream in(text);
	fw::String line;
	while(std::getline(in, line)) {
		line = Trim(line);
		if(line.empty() || line[0] == '#')
			continue;
		size_t eq = line.find('=');
		if(eq == fw::String::npos || Trim(line.substr(0, eq)) != key)
			continue;
		fw::String raw = Trim(line.substr(eq + 1));
		if(raw.empty() || raw[0] != '"') {
			value = raw;
			return true;
		}
		value.clear();
		for(size_t i = 1; i < raw.size() && raw[i] != '"'; i++) {
			if(raw[i] == '\\' && i + 1 < raw.size())
				i++;
			value += raw[i];
		}
		return true;
	}
	return false;
}

// A folder without trailing separators ("$HOME/" is how a user folder that is switched
// off is written); the root stays "/".
fw::String WithoutTrailingSeparator(fw::String folder)
{
	while(folder.size() > 1 && folder.back() == '/')
		folder.pop_back();
	return folder;
}

} // namespace

fw::String HomeFolder()
{
	return fw::GetHomeDirectory();
}

fw::String XdgConfigHome() { return XdgBase("XDG_CONFIG_HOME", "/.config"); }
fw::String XdgDataHome() { return XdgBase("XDG_DATA_HOME", "/.local/share"); }
fw::String XdgCacheHome() { return XdgBase("XDG_CACHE_HOME", "/.cache"); }

fw::String UserDirFromFile(const fw::String& name)
{
	const fw::String home = HomeFolder();
	const fw::String config = XdgConfigHome();
	fw::String value;
	if(!config.empty() && FindAssignment(config + "/user-dirs.dirs", "XDG_" + name + "_DIR", value)) {
		// The file holds "$HOME/..." or an absolute path; anything else is not valid there.
		if(value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
			return home.empty() ? fw::String() : WithoutTrailingSeparator(home + value.substr(5));
		return !value.empty() && value[0] == '/' ? WithoutTrailingSeparator(value) : fw::String();
	}
	return name == "DESKTOP" && !home.empty() ? home + "/Desktop" : fw::String();
}

fw::String UserDirFromDefaults(const fw::String& name)
{
	const fw::String home = HomeFolder();
	fw::String value;
	if(!FindAssignment("/etc/xdg/user-dirs.defaults", name, value) || value.empty())
		return {};
	if(value[0] == '/')
		return value;
	return home.empty() ? fw::String() : home + "/" + value;
}

} // namespace platform
