#pragma once
// A fresh folder under the system's temporary folder, deleted with its content after
// the test, and small helpers to lay out files in it.
#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::testing {

class TempFolder {
public:
	TempFolder()
	{
		const char* tmp = std::getenv("TMPDIR");
		String templ = AppendFileName(tmp && *tmp ? tmp : "/tmp", "talvex-test-XXXXXX");
		if(!mkdtemp(templ.data()))
			throw std::runtime_error("mkdtemp failed");
		path = templ;
	}
	~TempFolder()
	{
		// Write-protected folders would stop the clean-up of their content. Each folder
		// is opened up as it is met, before the walk descends into it; links are left
		// alone so that nothing outside the folder changes.
		namespace fs = std::filesystem;
		std::error_code ignored;
		fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
		std::error_code ec;
		for(fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
		    !ec && it != end; it.increment(ec))
			if(!it->is_symlink(ignored))
				fs::permissions(it->path(), it->is_directory(ignored) ? fs::perms::owner_all : fs::perms::owner_write,
				                fs::perm_options::add, ignored);
		DeleteFolderDeep(path);
	}
	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;

	String operator/(const String& name) const { return AppendFileName(path, name); }
	const String& Path() const { return path; }

	// Writes `data` to `name` (below the folder), creating the folders on the way.
	String Write(const String& name, const String& data = "") const
	{
		String p = *this / name;
		RealizePath(p);
		std::ofstream(p, std::ios::binary) << data;
		return p;
	}
	String Folder(const String& name) const
	{
		String p = *this / name;
		RealizePath(p + "/");
		return p;
	}

private:
	String path;
};

inline String ReadBack(const String& path)
{
	std::ifstream in(path, std::ios::binary);
	return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool RunningAsRoot() { return geteuid() == 0; }

} // namespace fw::testing
