#pragma once
// The mounted file systems, as /proc/self/mounts lists them.
#include <framework/core/String.h>

#include <vector>

namespace platform {

struct MountEntry {
	fw::String source;     // "/dev/sda1", "tmpfs", ...
	fw::String mountPoint; // octal escapes of /proc/self/mounts decoded
	fw::String type;       // "ext4", "tmpfs", ...
};

// The entries of /proc/self/mounts (below the system root) in file order; empty when it
// cannot be read.
std::vector<MountEntry> ReadMounts();

} // namespace platform
