#pragma once
// A read-only stand-in for the registry values the system reads: the BIOS key from DMI and
// the shell-folder keys from the XDG user-dirs files. Every other key is missing. A test may
// replace the whole registry with a table of values and restore it after.
#include <framework/core/String.h>

#include <vector>

namespace platform {

enum HKEY {
	HKEY_CURRENT_USER,
	HKEY_LOCAL_MACHINE
};

// The key of the shell folders, per user and machine-wide.
extern const char shellFoldersKey[];

// The text of value `valueName` of the key `keyPath` under `root`; "" when the key or the
// value is missing. Key paths and value names compare without regard to ASCII case.
fw::String GetWinRegString(const fw::String& valueName, const fw::String& keyPath, HKEY root);

struct RegistryValue {
	HKEY root;
	fw::String key;
	fw::String name;
	fw::String text;
};

// Installs `values` as the whole registry for the lifetime of the object, then restores
// the previous one.
class ScopedRegistry {
public:
	explicit ScopedRegistry(std::vector<RegistryValue> values);
	~ScopedRegistry();
	ScopedRegistry(const ScopedRegistry&) = delete;
	ScopedRegistry& operator=(const ScopedRegistry&) = delete;

private:
	bool hadTable;
	std::vector<RegistryValue> previous;
};

} // namespace platform
