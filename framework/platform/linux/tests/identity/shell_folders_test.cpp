/*
 * Checks SpecialFolderPath, the system folders and LogicalDrives. The fixture points HOME at a
 * temporary folder, clears the XDG variables and writes a user-dirs file naming three folders, of
 * which it creates only two. Each row therefore shows that a path is given only for a folder that
 * exists. Drive lists are read from a mounts file under a scoped system root.
 */
#include <framework/platform/ShellFolders.h>
#include <framework/platform/SystemRoot.h>

#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace platform;
using fw::testing::ScopedEnv;
using fw::testing::TempFolder;

// A real home folder in a temporary folder, read through the real root.
class ShellFolders : public ::testing::Test {
protected:
	void SetUp() override
	{
		env.Set("HOME", home.path).Set("XDG_CONFIG_HOME", std::nullopt).Set("XDG_DATA_HOME", std::nullopt).Set("XDG_CACHE_HOME", std::nullopt);
		home.Write(".config/user-dirs.dirs",
		           "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
		           "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
		           "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
		// Music is named in the file but left uncreated, and ~/.cache is never made.
		for(const char* f : {"Bureau", "Docs", ".config/autostart", ".local/share"})
			home.MakeFolder(f);
	}

	TempFolder home;
	ScopedEnv env;
};

TEST_F(ShellFolders, SpecialFoldersThatExist)
{
	struct Row {
		int csidl;
		std::string path;
	} rows[] = {
		{CSIDL_DESKTOP, home / "Bureau"},
		{CSIDL_PERSONAL, home / "Docs"},
		{CSIDL_MYMUSIC, ""},    // named in the file but not created
		{CSIDL_MYPICTURES, ""}, // not named in the file
		{CSIDL_STARTUP, home / ".config/autostart"},
		{CSIDL_APPDATA, home / ".config"},
		{CSIDL_LOCAL_APPDATA, home / ".local/share"},
		{CSIDL_INTERNET_CACHE, ""}, // ~/.cache does not exist
		{CSIDL_PROFILE, home.path},
		{0x01, ""}, // CSIDL_INTERNET: no folder here
		{0x2b, ""},
		{-1, ""},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.csidl);
		// Ids with no mapping, including -1, give an empty string.
		EXPECT_EQ(SpecialFolderPath(r.csidl), r.path);
	}
	EXPECT_EQ(SpecialFolderPath(CSIDL_DESKTOP), home / "Bureau");
	EXPECT_EQ(SpecialFolderPath(CSIDL_APPDATA), home / ".config");
}

// A user folder that is switched off is written "$HOME/": it is the home folder itself.
TEST_F(ShellFolders, UserFoldersHaveNoTrailingSeparator)
{
	struct Row {
		const char* line;
		std::string path;
	} rows[] = {
		{"XDG_DESKTOP_DIR=\"$HOME/\"", home.path},
		{"XDG_DESKTOP_DIR=\"$HOME\"", home.path},
		{"XDG_DESKTOP_DIR=\"$HOME/Bureau//\"", home / "Bureau"},
		{"XDG_DESKTOP_DIR=\"/\"", "/"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.line);
		// Each pass overwrites the file. Trailing separators are trimmed, but the root folder
		// stays "/".
		home.Write(".config/user-dirs.dirs", std::string(r.line) + "\n");
		EXPECT_EQ(SpecialFolderPath(CSIDL_DESKTOP), r.path);
	}
}

TEST_F(ShellFolders, SystemFoldersOfThisMachine)
{
	// With no scoped root the answers are /usr and /etc, and both program-files ids map to
	// /usr/bin.
	EXPECT_EQ(WindowsDirectory(), "/usr");
	EXPECT_EQ(SystemDirectory(), "/etc");
	EXPECT_EQ(SpecialFolderPath(CSIDL_WINDOWS), "/usr");
	EXPECT_EQ(SpecialFolderPath(CSIDL_SYSTEM), "/etc");
	EXPECT_EQ(SpecialFolderPath(CSIDL_PROGRAM_FILES), "/usr/bin");
	EXPECT_EQ(SpecialFolderPath(CSIDL_PROGRAM_FILESX86), "/usr/bin");
}

TEST(ShellFoldersRoot, SystemFoldersFollowTheRoot)
{
	TempFolder root;
	root.MakeFolder("etc");
	ScopedSystemRoot scoped(root.path);
	// The system folders are prefixed with the scoped root, and are empty when missing there.
	EXPECT_EQ(SystemDirectory(), root / "etc");
	EXPECT_EQ(SpecialFolderPath(CSIDL_SYSTEM), root / "etc");
	EXPECT_EQ(SpecialFolderPath(CSIDL_WINDOWS), ""); // no usr in the fixture
}

TEST(Drives, RootThenBlockDeviceMountsOnce)
{
	TempFolder root;
	// Expected: "/" first, then mounts with a device source in file order, each ending in a
	// separator. sysfs and tmpfs are left out, a repeated mount point is listed once, a mounted
	// file and a missing folder are skipped, and \040 becomes a blank. /dev/sda2 is kept at both /
	// and /home, so duplicates go by mount point, not device.
	root.Write("proc/self/mounts",
	           "sysfs /sys sysfs rw 0 0\n"
	           "/dev/sda2 / ext4 rw 0 0\n"
	           "/dev/sda1 /boot/efi vfat rw 0 0\n"
	           "tmpfs /run tmpfs rw 0 0\n"
	           "/dev/sdb1 /media/u/USB\\040Stick vfat rw 0 0\n"
	           "/dev/sda2 /home ext4 rw 0 0\n"
	           "/dev/sda3 /etc/hosts ext4 rw 0 0\n"  // a bind-mounted file
	           "/dev/sdc1 /media/gone ext4 rw 0 0\n" // no such folder
	           "/dev/sda1 /boot/efi vfat rw 0 0\n");
	for(const char* f : {"boot/efi", "media/u/USB Stick", "home", "run"})
		root.MakeFolder(f);
	root.Write("etc/hosts", "127.0.0.1 localhost\n");
	ScopedSystemRoot scoped(root.path);
	EXPECT_EQ(LogicalDrives(), (std::vector<fw::String>{"/", "/boot/efi/", "/media/u/USB Stick/", "/home/"}));
}

TEST(Drives, RootAloneWithoutMountList)
{
	TempFolder root;
	ScopedSystemRoot scoped(root.path);
	// Without a mount list the drives are "/" alone.
	EXPECT_EQ(LogicalDrives(), std::vector<fw::String>{"/"});
}
