#include <Talvex/Talvex/StandardFolders.h>

#include <framework/core/Env.h>
#include <framework/core/Path.h>
#include <framework/platform/CurrentDirectory.h>
#include <framework/platform/Registry.h>
#include <framework/platform/ShellFolders.h>

namespace talvex {

using namespace fw;

// Texts from the platform are UTF-8 already: the system code page here is UTF-8, so the
// code-page conversions of these functions are identities.

std::vector<String> ListDrives()
{
	return platform::LogicalDrives();
}

String CurrentDirPath()
{
	return GetCurrentDirectory();
}

bool SetCurrentDirPath(const String& path)
{
	return platform::ChangeDirectory(path);
}

String SpecialDirPath(int csidl)
{
	return platform::SpecialFolderPath(csidl);
}

String ShellDirFromRegistry(const String& userName, const String& machineName)
{
	String dir = platform::GetWinRegString(userName, platform::shellFoldersKey, platform::HKEY_CURRENT_USER);
	if(dir.empty() && !machineName.empty())
		return platform::GetWinRegString(machineName, platform::shellFoldersKey, platform::HKEY_LOCAL_MACHINE);
	return dir;
}

String DocumentsDirPath()
{
	return ShellDirFromRegistry("Personal");
}

String StartupDirPath()
{
	return SpecialDirPath(platform::CSIDL_STARTUP);
}

String TempDirPath()
{
	String dir = GetEnv("TEMP");
	if(dir.empty())
		dir = GetEnv("TMP");
	if(dir.empty())
		dir = GetEnv("TMPDIR"); // this platform's own variable, after the two Windows ones
	return dir;
}

String WindowsDirPath()
{
	return platform::WindowsDirectory();
}

String SystemDirPath()
{
	return platform::SystemDirectory();
}

} // namespace talvex
