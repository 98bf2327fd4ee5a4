#pragma once
// Where things are on this machine: the shell's special folders, the Windows and system
// folders and the drive roots, filled by the freedesktop and Linux equivalents.
#include <framework/core/String.h>

#include <vector>

namespace platform {

// CSIDL numbers of the special folders that have a counterpart here.
enum Csidl {
	CSIDL_DESKTOP = 0x00,
	CSIDL_PERSONAL = 0x05,
	CSIDL_STARTUP = 0x07,
	CSIDL_MYMUSIC = 0x0d,
	CSIDL_MYVIDEO = 0x0e,
	CSIDL_TEMPLATES = 0x15,
	CSIDL_APPDATA = 0x1a,
	CSIDL_LOCAL_APPDATA = 0x1c,
	CSIDL_INTERNET_CACHE = 0x20,
	CSIDL_WINDOWS = 0x24,
	CSIDL_SYSTEM = 0x25,
	CSIDL_PROGRAM_FILES = 0x26,
	CSIDL_MYPICTURES = 0x27,
	CSIDL_PROFILE = 0x28,
	CSIDL_PROGRAM_FILESX86 = 0x2a,
};

// The folder of a CSIDL number: the XDG user folders, XDG base folders, $HOME, /usr/bin,
// the Windows and system folders. "" for any other number or a folder that does not exist.
fw::String SpecialFolderPath(int csidl);

// The folders that stand for the Windows and the system directory ("/usr", "/etc"),
// as the platform reads them (under the test root when one is set).
fw::String WindowsDirectory();
fw::String SystemDirectory();

// "/" first, then the mount points of block devices from /proc/self/mounts that are
// folders, each once, in file order, each ending in "/".
std::vector<fw::String> LogicalDrives();

// The number of processors online, at least 1.
int OnlineProcessorCount();

} // namespace platform
