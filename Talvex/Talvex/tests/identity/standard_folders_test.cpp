/*
 * Tests the standard folder lookups: the temporary folder, the current folder, registry-based
 * shell folders, XDG user folders under a fixture home, and fixed folders of this machine.
 * ScopedEnv sets the environment values each case reads, and ScopedRegistry supplies the registry
 * values the shell folder lookups find.
 */
#include <Talvex/Talvex/StandardFolders.h>

#include <framework/platform/Registry.h>
#include <framework/platform/ShellFolders.h>
#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace talvex;
using fw::testing::ScopedEnv;
using fw::testing::TempFolder;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;
using platform::ScopedRegistry;
using platform::shellFoldersKey;

// TEMP is read first, then TMP, then TMPDIR. An empty value counts as unset, so an empty TEMP
// falls through to TMP, and when none is left the result is "" with no default folder.
TEST(TempDirPath, TempThenTmpThenTmpdir)
{
	struct Row {
		std::optional<std::string> temp, tmp, tmpdir;
		const char* expected;
	} rows[] = {
		{"/t/temp", "/t/tmp", "/t/tmpdir", "/t/temp"},
		{"", "/t/tmp", "/t/tmpdir", "/t/tmp"},
		{std::nullopt, "/t/tmp", std::nullopt, "/t/tmp"},
		{std::nullopt, std::nullopt, "/t/tmpdir", "/t/tmpdir"},
		{std::nullopt, "", std::nullopt, ""},
		{std::nullopt, std::nullopt, std::nullopt, ""},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.expected);
		ScopedEnv env;
		env.Set("TEMP", r.temp).Set("TMP", r.tmp).Set("TMPDIR", r.tmpdir);
		EXPECT_EQ(TempDirPath(), r.expected);
	}
}

TEST(CurrentDirPath, FollowsSuccessfulChangesOnly)
{
	const std::string start = CurrentDirPath();
	EXPECT_EQ(start, std::filesystem::current_path().string());

	TempFolder folder;
	// Failed changes, to a missing folder or to "", leave the current folder as it was.
	EXPECT_FALSE(SetCurrentDirPath(folder / "missing"));
	EXPECT_FALSE(SetCurrentDirPath(""));
	EXPECT_EQ(CurrentDirPath(), start);

	folder.MakeFolder("sub dir");
	ASSERT_TRUE(SetCurrentDirPath(folder / "sub dir"));
	// The current folder is reported as a resolved path, so it is compared with the canonical
	// form.
	EXPECT_EQ(CurrentDirPath(), std::filesystem::canonical(folder / "sub dir").string());
	ASSERT_TRUE(SetCurrentDirPath(start));
	EXPECT_EQ(CurrentDirPath(), start);
}

TEST(ShellDirFromRegistry, MachineWideOnlyWhenThePerUserValueIsEmpty)
{
	ScopedRegistry registry({
		{HKEY_CURRENT_USER, shellFoldersKey, "Desktop", "/home/u/Desk"},
		{HKEY_LOCAL_MACHINE, shellFoldersKey, "Desktop", "/machine/Desk"},
		{HKEY_LOCAL_MACHINE, shellFoldersKey, "Common Desktop", "/machine/Common"},
		{HKEY_LOCAL_MACHINE, shellFoldersKey, "Personal", "/machine/Docs"},
	});
	// The per-user value wins. The machine-wide value is read only when the per-user one is empty,
	// and not at all when no machine-wide name is given.
	struct Row {
		const char* user;
		const char* machine;
		const char* expected;
	} rows[] = {
		{"Desktop", "Common Desktop", "/home/u/Desk"},
		{"Templates", "Common Desktop", "/machine/Common"},
		{"Templates", "Common Templates", ""},
		{"Personal", "", ""}, // no machine-wide name: no fallback
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.user);
		EXPECT_EQ(ShellDirFromRegistry(r.user, r.machine), r.expected);
	}
	EXPECT_EQ(ShellDirFromRegistry("Personal"), "");
	// The documents folder has no machine-wide fallback, even when that value exists.
	EXPECT_EQ(DocumentsDirPath(), "");
}

TEST(StandardFolders, UserFoldersFromAFixtureHome)
{
	TempFolder home;
	ScopedEnv env;
	// XDG_CONFIG_HOME is unset, so user-dirs.dirs is read from $HOME/.config, with $HOME in it
	// expanded to the fixture home.
	env.Set("HOME", home.path).Set("XDG_CONFIG_HOME", std::nullopt);
	home.Write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
	home.MakeFolder("Dokumente");
	home.MakeFolder(".config/autostart");
	EXPECT_EQ(DocumentsDirPath(), home / "Dokumente");
	EXPECT_EQ(SpecialDirPath(platform::CSIDL_PERSONAL), home / "Dokumente");
	EXPECT_EQ(StartupDirPath(), home / ".config/autostart");
	// The shell lookup gives the default Desktop path even though that folder does not exist,
	// while SpecialDirPath returns "" for it.
	EXPECT_EQ(ShellDirFromRegistry("Desktop", "Desktop"), home / "Desktop"); // the XDG default
	EXPECT_EQ(SpecialDirPath(platform::CSIDL_DESKTOP), "");                  // ... not created
}

TEST(StandardFolders, ThisMachine)
{
	// Here the system and program folder ids map to fixed folders of the machine.
	EXPECT_EQ(WindowsDirPath(), "/usr");
	EXPECT_EQ(SystemDirPath(), "/etc");
	EXPECT_EQ(SpecialDirPath(0x01), ""); // CSIDL_INTERNET has no folder anywhere
	EXPECT_EQ(SpecialDirPath(0x3b), "");
	EXPECT_EQ(SpecialDirPath(platform::CSIDL_PROGRAM_FILES), "/usr/bin");

	// The first drive is "/", and every listed drive ends in "/" and is an existing folder.
	std::vector<fw::String> drives = ListDrives();
	ASSERT_FALSE(drives.empty());
	EXPECT_EQ(drives[0], "/");
	for(const fw::String& d : drives) {
		SCOPED_TRACE(d);
		EXPECT_EQ(d.back(), '/');
		EXPECT_TRUE(std::filesystem::is_directory(d));
	}
}
