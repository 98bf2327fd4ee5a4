/*
 * Serves hardware identity as WMI-style classes, each with one row of properties read from DMI
 * files, through one process-wide provider that starts as DmiWmiClasses itself. CurrentWmiProvider
 * hands that provider out. ScopedWmiProvider moves the current provider aside, installs another,
 * and moves the old one back on destruction, so nested scopes must end in reverse order of
 * creation.
 */
#include <framework/platform/WmiProvider.h>

#include <framework/platform/linux/Dmi.h>

#include <utility>

namespace platform {

namespace {

struct DmiProperty {
	const char* name;
	const char* file;
};

WmiClass DmiClass(const char* name, std::initializer_list<DmiProperty> properties)
{
	WmiClass c{name, {}};
	// Without DMI the class keeps its name but has no rows, so queries on it find nothing.
	if(!DmiAvailable())
		return c;
	WmiRow row;
	for(const DmiProperty& p : properties)
		row.push_back({p.name, ReadDmiField(p.file)});
	c.rows.push_back(std::move(row));
	return c;
}

WmiProvider& Provider()
{
	static WmiProvider provider = DmiWmiClasses;
	return provider;
}

} // namespace

std::vector<WmiClass> DmiWmiClasses()
{
	return {
		DmiClass("Win32_ComputerSystem", {{"Manufacturer", "sys_vendor"}, {"Model", "product_name"}}),
		DmiClass("Win32_BaseBoard", {{"SerialNumber", "board_serial"}, {"Manufacturer", "board_vendor"}, {"Product", "board_name"}, {"Version", "board_version"}}),
		DmiClass("Win32_BIOS", {{"Manufacturer", "bios_vendor"}, {"SMBIOSBIOSVersion", "bios_version"}, {"SerialNumber", "product_serial"}}),
	};
}

const WmiProvider& CurrentWmiProvider()
{
	return Provider();
}

ScopedWmiProvider::ScopedWmiProvider(WmiProvider provider) : previous(std::move(Provider()))
{
	Provider() = std::move(provider);
}

ScopedWmiProvider::ScopedWmiProvider(std::vector<WmiClass> classes)
	: ScopedWmiProvider(WmiProvider([classes = std::move(classes)] { return classes; }))
{
}

ScopedWmiProvider::~ScopedWmiProvider()
{
	Provider() = std::move(previous);
}

} // namespace platform
