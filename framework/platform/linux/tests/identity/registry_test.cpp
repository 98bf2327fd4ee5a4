/*
 * Checks GetWinRegString, which answers registry reads from files under a scoped system root and
 * from the environment. The BIOS key comes from DMI files, the shell folders key from the XDG
 * user-dirs files, and any key from a ScopedRegistry table while one is active. Unknown keys,
 * values and roots give an empty string.
 */
#include <framework/platform/Registry.h>
#include <framework/platform/SystemRoot.h>

#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace platform;
using fw::testing::ScopedEnv;
using fw::testing::TempFolder;

namespace {

const char biosKey[] = "HARDWARE\\DESCRIPTION\\System\\BIOS";

} // namespace

TEST(Registry, BiosKeyComesFromDmi)
{
	TempFolder root;
	// Each DMI file ends in a line feed, which the value drops.
	root.Write("sys/class/dmi/id/sys_vendor", "ACME\n");
	root.Write("sys/class/dmi/id/product_name", "Rocket\n");
	root.Write("sys/class/dmi/id/product_version", "Mk II\n");
	root.Write("sys/class/dmi/id/bios_version", "1.0.7\n");
	root.Write("sys/class/dmi/id/board_vendor", "Boards Inc\n");
	ScopedSystemRoot scoped(root.path);
	struct Row {
		const char* value;
		const char* text;
	} rows[] = {
		{"SystemManufacturer", "ACME"},
		{"systemproductname", "Rocket"}, // names compare without regard to case
		{"SystemVersion", "Mk II"},
		{"BIOSVersion", "1.0.7"},
		{"BaseBoardManufacturer", "Boards Inc"},
		{"BaseBoardProduct", ""}, // board_name is missing
		{"BIOSVendor", ""},
		{"Identifier", ""}, // no such value
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.value);
		// Each value is read under HKEY_LOCAL_MACHINE; a missing file and an unmapped value both
		// give an empty string.
		EXPECT_EQ(GetWinRegString(r.value, biosKey, HKEY_LOCAL_MACHINE), r.text);
	}
	// The same key under HKEY_CURRENT_USER, and an unrelated key under HKEY_LOCAL_MACHINE, give
	// nothing.
	EXPECT_EQ(GetWinRegString("SystemManufacturer", biosKey, HKEY_CURRENT_USER), "");
	EXPECT_EQ(GetWinRegString("Model", "SOFTWARE\\Microsoft\\PCHealth\\HelpSvc\\OEMInfo", HKEY_LOCAL_MACHINE), "");
}

TEST(Registry, ShellFoldersComeFromTheUserDirsFiles)
{
	TempFolder root;
	root.Write("home/u/.config/user-dirs.dirs",
	           "# written by xdg-user-dirs-update\n"
	           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
	           "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n"
	           "XDG_MUSIC_DIR=\"/srv/music\"\n"
	           "XDG_PICTURES_DIR=\"relative/not/valid\"\n"
	           "XDG_VIDEOS_DIR=\"$HOMEVIDEOS\"\n"
	           "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
	// The defaults file names folders relative to the home folder and answers HKEY_LOCAL_MACHINE
	// reads only.
	root.Write("etc/xdg/user-dirs.defaults", "# defaults\nDESKTOP=Desktop\nDOCUMENTS=Documents\nTEMPLATES=Templates\n");
	ScopedSystemRoot scoped(root.path);
	ScopedEnv env;
	// With XDG_CONFIG_HOME unset, AppData and Startup fall back to $HOME/.config. XDG_DATA_HOME is
	// taken as set, and the relative XDG_CACHE_HOME gives way to $HOME/.cache.
	env.Set("HOME", "/home/u").Set("XDG_CONFIG_HOME", std::nullopt).Set("XDG_DATA_HOME", "/data").Set("XDG_CACHE_HOME", "not-absolute");

	struct Row {
		HKEY root;
		const char* value;
		const char* text;
	} rows[] = {
		{HKEY_CURRENT_USER, "Desktop", "/home/u/Schreibtisch"},
		{HKEY_CURRENT_USER, "Personal", "/home/u/My \"Docs\""},
		{HKEY_CURRENT_USER, "My Music", "/srv/music"},
		{HKEY_CURRENT_USER, "My Pictures", ""}, // neither $HOME/... nor absolute
		{HKEY_CURRENT_USER, "My Video", ""},    // $HOMEVIDEOS is not $HOME
		{HKEY_CURRENT_USER, "Templates", ""},   // not in the user's file
		{HKEY_CURRENT_USER, "{374DE290-123F-4565-9164-39C4925E467B}", "/home/u/Downloads"},
		{HKEY_CURRENT_USER, "AppData", "/home/u/.config"},
		{HKEY_CURRENT_USER, "Startup", "/home/u/.config/autostart"},
		{HKEY_CURRENT_USER, "Local AppData", "/data"},
		{HKEY_CURRENT_USER, "Cache", "/home/u/.cache"}, // a relative XDG_CACHE_HOME is ignored
		{HKEY_CURRENT_USER, "Favorites", ""},
		{HKEY_LOCAL_MACHINE, "Desktop", "/home/u/Desktop"},
		{HKEY_LOCAL_MACHINE, "Templates", "/home/u/Templates"},
		{HKEY_LOCAL_MACHINE, "My Music", ""},
		{HKEY_LOCAL_MACHINE, "AppData", ""},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.value);
		EXPECT_EQ(GetWinRegString(r.value, shellFoldersKey, r.root), r.text);
	}
	// The same value name under another key gives nothing.
	EXPECT_EQ(GetWinRegString("Desktop", "Software\\Other", HKEY_CURRENT_USER), "");
}

TEST(Registry, DesktopFallsBackToHomeDesktopWithoutUserDirsFile)
{
	TempFolder root;
	ScopedSystemRoot scoped(root.path);
	ScopedEnv env("HOME", "/home/u");
	env.Set("XDG_CONFIG_HOME", std::nullopt);
	// Without a user-dirs file only Desktop has a fallback, $HOME/Desktop. Without a defaults file
	// HKEY_LOCAL_MACHINE has no Desktop either.
	EXPECT_EQ(GetWinRegString("Desktop", shellFoldersKey, HKEY_CURRENT_USER), "/home/u/Desktop");
	EXPECT_EQ(GetWinRegString("Personal", shellFoldersKey, HKEY_CURRENT_USER), "");
	EXPECT_EQ(GetWinRegString("Desktop", shellFoldersKey, HKEY_LOCAL_MACHINE), "");
}

TEST(Registry, TestTableReplacesEverythingAndIsRestored)
{
	TempFolder root;
	root.Write("sys/class/dmi/id/sys_vendor", "ACME\n");
	ScopedSystemRoot scoped(root.path);
	{
		// A ScopedRegistry table replaces every source: while one is active, the DMI value for
		// SystemManufacturer is hidden.
		ScopedRegistry outer({{HKEY_LOCAL_MACHINE, biosKey, "SystemProductName", "Outer"}});
		{
			// The key is given in another case and still matches. The inner table hides the outer
			// one's values completely rather than adding to them.
			ScopedRegistry inner({{HKEY_LOCAL_MACHINE, "hardware\\description\\SYSTEM\\bios", "SystemManufacturer", "Injected"}});
			EXPECT_EQ(GetWinRegString("systemmanufacturer", biosKey, HKEY_LOCAL_MACHINE), "Injected");
			EXPECT_EQ(GetWinRegString("SystemManufacturer", biosKey, HKEY_CURRENT_USER), "");
			EXPECT_EQ(GetWinRegString("SystemProductName", biosKey, HKEY_LOCAL_MACHINE), "");
		}
		EXPECT_EQ(GetWinRegString("SystemProductName", biosKey, HKEY_LOCAL_MACHINE), "Outer");
		EXPECT_EQ(GetWinRegString("SystemManufacturer", biosKey, HKEY_LOCAL_MACHINE), "");
	}
	// With both tables gone, the DMI file answers again.
	EXPECT_EQ(GetWinRegString("SystemManufacturer", biosKey, HKEY_LOCAL_MACHINE), "ACME");
}
