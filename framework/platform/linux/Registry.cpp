/*
 * Answers registry reads either wholly from a table a test installed or from the live sources: the
 * BIOS key from DMI files and the shell-folder key from XDG user and base folders. ScopedRegistry
 * swaps the table in and out, so every lookup in its lifetime sees only the test values.
 */
#include <framework/platform/Registry.h>

#include <framework/core/Text.h>
#include <framework/platform/linux/Dmi.h>
#include <framework/platform/linux/UserDirs.h>

#include <optional>
#include <utility>

namespace platform {

const char shellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

namespace {

std::optional<std::vector<RegistryValue>>& TestTable()
{
	// nullopt means no test table; an installed empty table still hides every live value.
	static std::optional<std::vector<RegistryValue>> table;
	return table;
}

// Key paths and value names compare without regard to ASCII case, as the registry's do.
bool SameName(const fw::String& a, const fw::String& b)
{
	return fw::EqualsAsciiNoCase(a, b);
}

struct NamePair {
	const char* value;
	const char* source;
};

// The first pair whose value name matches, ignoring ASCII case, gives its source; nullptr when
// none does.
const char* Lookup(std::initializer_list<NamePair> table, const fw::String& name)
{
	for(const NamePair& p : table)
		if(SameName(p.value, name))
			return p.source;
	return nullptr;
}

fw::String BiosValue(const fw::String& name)
{
	const char* file = Lookup({{"SystemManufacturer", "sys_vendor"},
	                           {"SystemProductName", "product_name"},
	                           {"SystemVersion", "product_version"},
	                           {"BIOSVendor", "bios_vendor"},
	                           {"BIOSVersion", "bios_version"},
	                           {"BaseBoardManufacturer", "board_vendor"},
	                           {"BaseBoardProduct", "board_name"}},
	                          name);
	// An unlisted name or an unreadable DMI file both give "".
	return file ? ReadDmiField(file).value_or(fw::String()) : fw::String();
}

// The shell-folder values that name an XDG user folder.
const char* UserDirName(const fw::String& name)
{
	return Lookup({{"Desktop", "DESKTOP"},
	               {"Personal", "DOCUMENTS"},
	               {"My Music", "MUSIC"},
	               {"My Pictures", "PICTURES"},
	               {"My Video", "VIDEOS"},
	               {"Templates", "TEMPLATES"},
	               {"{374DE290-123F-4565-9164-39C4925E467B}", "DOWNLOAD"}},
	              name);
}

fw::String UserShellFolder(const fw::String& name)
{
	if(const char* dir = UserDirName(name))
		return UserDirFromFile(dir);
	fw::String base;
	if(SameName(name, "AppData") || SameName(name, "Startup"))
		base = XdgConfigHome();
	else if(SameName(name, "Local AppData"))
		base = XdgDataHome();
	else if(SameName(name, "Cache"))
		base = XdgCacheHome();
	// Only a found config folder gets the suffix, "/home/u/.config" becoming
	// "/home/u/.config/autostart"; an unset one stays "" rather than "/autostart".
	if(!base.empty() && SameName(name, "Startup"))
		base += "/autostart";
	return base;
}

// Machine-wide, only the user folders have defaults; the XDG base folders are per user.
fw::String MachineShellFolder(const fw::String& name)
{
	const char* dir = UserDirName(name);
	return dir ? UserDirFromDefaults(dir) : fw::String();
}

} // namespace

fw::String GetWinRegString(const fw::String& valueName, const fw::String& keyPath, HKEY root)
{
	// An installed table is the whole registry: a value missing from it is "" even when the live
	// sources have it.
	if(const auto& table = TestTable()) {
		for(const RegistryValue& v : *table)
			if(v.root == root && SameName(v.key, keyPath) && SameName(v.name, valueName))
				return v.text;
		return {};
	}
	if(root == HKEY_LOCAL_MACHINE && SameName(keyPath, "HARDWARE\\DESCRIPTION\\System\\BIOS"))
		return BiosValue(valueName);
	if(SameName(keyPath, shellFoldersKey))
		return root == HKEY_CURRENT_USER ? UserShellFolder(valueName) : MachineShellFolder(valueName);
	return {};
}

// hadTable is recorded before the move so the destructor can tell an absent table from an empty
// one; nested scopes restore in reverse order.
ScopedRegistry::ScopedRegistry(std::vector<RegistryValue> values) : hadTable(TestTable().has_value())
{
	if(hadTable)
		previous = std::move(*TestTable());
	TestTable() = std::move(values);
}

ScopedRegistry::~ScopedRegistry()
{
	if(hadTable)
		TestTable() = std::move(previous);
	else
		TestTable().reset();
}

} // namespace platform
