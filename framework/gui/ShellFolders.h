#pragma once
// The framework's names for the shell folders that programs show or write to; the
// platform layer finds them (its SpecialFolderPath).
#include <framework/core/String.h>

namespace fw {

// The user's desktop folder, the programs folder and the application-data folder;
// "" when the folder does not exist.
String GetDesktopFolder();
String GetProgramsFolder();
String GetAppDataFolder();

} // namespace fw
