#pragma once
// Points the recycle bin at a trash of the test's own: $XDG_DATA_HOME inside a temporary
// folder, and a mount list that names no file system, so that no other trash on the
// machine is counted or emptied. Both are restored afterwards.
#include <framework/core/tests/core/temp_folder.h>
#include <platform/SystemRoot.h>

#include <cstdlib>
#include <memory>

namespace fw::testing {

class TrashHome {
public:
	explicit TrashHome(const TempFolder& tmp, const String& mounts = "")
	    : home(tmp.Folder("data home")), root(tmp.Folder("system root"))
	{
		tmp.Write("system root/proc/self/mounts", mounts);
		const char* old = std::getenv("XDG_DATA_HOME");
		hadOld = old != nullptr;
		if(old)
			previous = old;
		setenv("XDG_DATA_HOME", home.c_str(), 1);
		scopedRoot = std::make_unique<platform::ScopedSystemRoot>(root);
	}
	~TrashHome()
	{
		if(hadOld)
			setenv("XDG_DATA_HOME", previous.c_str(), 1);
		else
			unsetenv("XDG_DATA_HOME");
	}
	String Trash() const { return AppendFileName(home, "Trash"); }
	const String& DataHome() const { return home; }

private:
	String home, root, previous;
	bool hadOld = false;
	std::unique_ptr<platform::ScopedSystemRoot> scopedRoot;
};

} // namespace fw::testing
