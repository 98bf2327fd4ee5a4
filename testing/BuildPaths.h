#pragma once
// Where this tree's sources and build folder are. Only one generated file knows them, so
// that no other object depends on where the tree was cloned and a compiler cache can share
// the objects between clones.
#include <framework/core/String.h>

namespace fw::testing {

// The absolute path of `below` in the source tree (the tree itself for "").
String SourcePath(const String& below = "");
// The absolute path of `below` in the build folder (the folder itself for "").
String BuildPath(const String& below = "");

} // namespace fw::testing
