#include <framework/platform/ShellFolders.h>

#include <framework/platform/Registry.h>
#include <framework/platform/SystemRoot.h>
#include <framework/platform/linux/Mounts.h>
#include <framework/platform/linux/UserDirs.h>

#include <framework/core/FileSystem.h>

#include <unistd.h>

namespace platform {

namespace {

// The per-user shell-folder value that holds a CSIDL's folder; nullptr for the others.
const char* ShellFolderValue(int csidl)
{
	switch(csidl) {
	case CSIDL_DESKTOP: return "Desktop";
	case CSIDL_PERSONAL: return "Personal";
	case CSIDL_MYMUSIC: return "My Music";
	case CSIDL_MYVIDEO: return "My Video";
	case CSIDL_MYPICTURES: return "My Pictures";
	case CSIDL_TEMPLATES: return "Templates";
	case CSIDL_STARTUP: return "Startup";
	case CSIDL_APPDATA: return "AppData";
	case CSIDL_LOCAL_APPDATA: return "Local AppData";
	case CSIDL_INTERNET_CACHE: return "Cache";
	default: return nullptr;
	}
}

} // namespace

fw::String SpecialFolderPath(int csidl)
{
	// The fixed system folders are already given under the test root; the user's folders
	// are given as the environment names them and looked up under the root.
	fw::String fixed;
	switch(csidl) {
	case CSIDL_WINDOWS: fixed = WindowsDirectory(); break;
	case CSIDL_SYSTEM: fixed = SystemDirectory(); break;
	case CSIDL_PROGRAM_FILES:
	case CSIDL_PROGRAM_FILESX86: fixed = SystemFile("/usr/bin"); break;
	}
	if(!fixed.empty())
		return fw::DirectoryExists(fixed) ? fixed : fw::String();
	fw::String path;
	if(csidl == CSIDL_PROFILE)
		path = HomeFolder();
	else if(const char* value = ShellFolderValue(csidl))
		path = GetWinRegString(value, shellFoldersKey, HKEY_CURRENT_USER);
	return !path.empty() && path[0] == '/' && fw::DirectoryExists(SystemFile(path)) ? path : fw::String();
}

fw::String WindowsDirectory() { return SystemFile("/usr"); }
fw::String SystemDirectory() { return SystemFile("/etc"); }

std::vector<fw::String> LogicalDrives()
{
	std::vector<fw::String> drives{"/"};
	for(const MountEntry& m : ReadMounts()) {
		// A file bind-mounted from a disk (as containers do with /etc/hosts) is no drive.
		if(m.source.compare(0, 5, "/dev/") != 0 || m.mountPoint.empty() || m.mountPoint[0] != '/' ||
		   !fw::DirectoryExists(SystemFile(m.mountPoint)))
			continue;
		fw::String root = m.mountPoint.back() == '/' ? m.mountPoint : m.mountPoint + "/";
		bool seen = false;
		for(const fw::String& d : drives)
			seen = seen || d == root;
		if(!seen)
			drives.push_back(root);
	}
	return drives;
}

int OnlineProcessorCount()
{
	long n = sysconf(_SC_NPROCESSORS_ONLN);
	return n > 0 ? int(n) : 1;
}

} // namespace platform
