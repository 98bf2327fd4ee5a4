#pragma once
// What the WMI surface answers: the classes of the namespace root\cimv2 with their rows.
// The real provider reads DMI; a test may install its own and restore the previous one.
#include <framework/core/String.h>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct WmiProperty {
	fw::String name;
	std::optional<fw::String> text; // nullopt: the property is NULL for this row
};

using WmiRow = std::vector<WmiProperty>;

struct WmiClass {
	fw::String name;
	std::vector<WmiRow> rows;
};

// Called at every query for the classes as they are now. An empty function means that WMI
// is not available on the machine.
using WmiProvider = std::function<std::vector<WmiClass>()>;

// Win32_ComputerSystem, Win32_BaseBoard and Win32_BIOS from /sys/class/dmi/id: one row when
// that folder exists, none otherwise; a missing or unreadable file gives a NULL property.
std::vector<WmiClass> DmiWmiClasses();

const WmiProvider& CurrentWmiProvider();

// Installs a provider for the lifetime of the object, then restores the previous one.
class ScopedWmiProvider {
public:
	explicit ScopedWmiProvider(WmiProvider provider);
	// A provider that always answers `classes`.
	explicit ScopedWmiProvider(std::vector<WmiClass> classes);
	~ScopedWmiProvider();
	ScopedWmiProvider(const ScopedWmiProvider&) = delete;
	ScopedWmiProvider& operator=(const ScopedWmiProvider&) = delete;

private:
	WmiProvider previous;
};

} // namespace platform
