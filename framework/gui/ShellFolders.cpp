/*
 * Maps each framework folder getter to the platform layer's SpecialFolderPath with the matching
 * CSIDL constant.
 */
#include <framework/gui/ShellFolders.h>

#include <framework/platform/ShellFolders.h>

namespace fw {

String GetDesktopFolder() { return platform::SpecialFolderPath(platform::CSIDL_DESKTOP); }
String GetProgramsFolder() { return platform::SpecialFolderPath(platform::CSIDL_PROGRAM_FILES); }
String GetAppDataFolder() { return platform::SpecialFolderPath(platform::CSIDL_APPDATA); }

} // namespace fw
