#pragma once
// Where an export may write: the output folder told by what it resolves to, and the
// checks that keep a wipe of it from reaching the topics it was made from.
#include <framework/core/String.h>

#include <vector>

namespace talvex::detail {

// The absolute path of the folder that `path` names: the folders above its last
// component resolved as the system resolves them (links, ".", ".."), the last
// component kept as it is unless it is "." or "..", so that a link as the folder
// itself stays a link. Trailing "/" are ignored. "" when the folders above it do not
// exist.
fw::String ResolveOutputFolder(const fw::String& path);

// True when the entry at the resolved path exists and is neither a folder nor a
// symbolic link: a file that a wipe would delete.
bool IsOtherThanFolderOrLink(const fw::String& resolved);

// True when wiping the resolved folder would delete one of `sources` (folders or
// files, resolved here the same way, a folder fully): it is one of them or holds one.
bool HoldsAnyOf(const fw::String& resolved, const std::vector<fw::String>& sources);

} // namespace talvex::detail
