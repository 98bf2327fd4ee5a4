#pragma once
// A fresh folder under the system's temporary folder, deleted with its content after
// the test, and small helpers to lay out files in it.
#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>

// What the file tests use beside the folder.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::testing {

class TempFolder {
public:
	// Throws std::runtime_error when no folder can be made.
	TempFolder();
	~TempFolder();
	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;

	// The absolute path of `name` inside the folder.
	String operator/(const String& name) const;
	const String& Path() const { return path; }

	// Writes `data` to `name` (below the folder), creating the folders on the way.
	String Write(const String& name, const String& data = "") const;
	// Makes the folder `name` (and those on the way); its absolute path.
	String Folder(const String& name) const;
	void MakeFolder(const String& name) const { Folder(name); }

	// The absolute path of the folder itself.
	const String path;
};

// The whole content of a file; "" when it cannot be read.
String ReadBack(const String& path);

bool RunningAsRoot();

} // namespace fw::testing
