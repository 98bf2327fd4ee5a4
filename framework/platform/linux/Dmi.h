#pragma once
// The firmware's identity as the kernel shows it in /sys/class/dmi/id.
#include <framework/core/String.h>

#include <optional>

namespace platform {

// True when the DMI folder exists.
bool DmiAvailable();

// The text of /sys/class/dmi/id/NAME without its final line feed; nullopt when the file is
// missing or unreadable (board_serial and product_serial are readable by root only).
std::optional<fw::String> ReadDmiField(const fw::String& name);

} // namespace platform
