#pragma once
// Points the recycle bin at a trash of the test's own: $XDG_DATA_HOME inside a temporary
// folder, and a mount list that names no file system, so that no other trash on the
// machine is counted or emptied. Both are restored afterwards.
#include <framework/core/Path.h>
#include <framework/platform/SystemRoot.h>
#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

namespace fw::testing {

class TrashHome {
public:
	explicit TrashHome(const TempFolder& tmp, const String& mounts = "")
		: home(tmp.Folder("data home")), root(tmp.Folder("system root")),
		  env("XDG_DATA_HOME", home), scopedRoot((tmp.Write("system root/proc/self/mounts", mounts), root))
	{
	}
	String Trash() const { return AppendFileName(home, "Trash"); }
	const String& DataHome() const { return home; }

private:
	String home, root;
	ScopedEnv env;
	platform::ScopedSystemRoot scopedRoot;
};

} // namespace fw::testing
