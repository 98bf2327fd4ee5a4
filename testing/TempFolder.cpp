#include <testing/TempFolder.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace fw::testing {

namespace {

String MakeTemporaryFolder()
{
	std::error_code ec;
	String parent = std::filesystem::temp_directory_path(ec).string();
	String templ = AppendFileName(ec || parent.empty() ? String("/tmp") : parent, "talvex-test-XXXXXX");
	if(!mkdtemp(templ.data()))
		throw std::runtime_error("cannot create a temporary folder");
	return templ;
}

} // namespace

TempFolder::TempFolder() : path(MakeTemporaryFolder()) {}

TempFolder::~TempFolder()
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

String TempFolder::operator/(const String& name) const
{
	return AppendFileName(path, name);
}

String TempFolder::Write(const String& name, const String& data) const
{
	String p = *this / name;
	RealizePath(p);
	std::ofstream(p, std::ios::binary) << data;
	return p;
}

String TempFolder::Folder(const String& name) const
{
	String p = *this / name;
	RealizePath(p + "/");
	return p;
}

String ReadBack(const String& path)
{
	std::ifstream in(path, std::ios::binary);
	return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool RunningAsRoot()
{
	return geteuid() == 0;
}

} // namespace fw::testing
