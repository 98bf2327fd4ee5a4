#pragma once
// The user's folders as the freedesktop conventions place them: $HOME, the XDG base folders
// and the XDG user folders (user-dirs.dirs, machine-wide defaults in user-dirs.defaults).
#include <framework/core/String.h>

namespace platform {

// $HOME, else the home folder of the password database.
fw::String HomeFolder();

// $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME when set to an absolute path, else
// ~/.config, ~/.local/share, ~/.cache; "" when neither is known.
fw::String XdgConfigHome();
fw::String XdgDataHome();
fw::String XdgCacheHome();

// The user folder `name` ("DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "VIDEOS",
// "TEMPLATES", "PUBLICSHARE") from $XDG_CONFIG_HOME/user-dirs.dirs; "" when it has none.
// The desktop falls back to ~/Desktop, as the XDG user-dirs tools do.
fw::String UserDirFromFile(const fw::String& name);

// The same folder from the machine-wide /etc/xdg/user-dirs.defaults (relative to $HOME).
fw::String UserDirFromDefaults(const fw::String& name);

} // namespace platform
