/*
 * Wraps getcwd and chdir; an empty path is refused before chdir is called.
 */
#include <platform/CurrentDirectory.h>

#include <climits>
#include <unistd.h>

namespace platform {

fw::String CurrentDirectory()
{
	char buffer[PATH_MAX];
	return getcwd(buffer, sizeof(buffer)) ? fw::String(buffer) : fw::String();
}

bool ChangeDirectory(const fw::String& path)
{
	return !path.empty() && chdir(path.c_str()) == 0;
}

} // namespace platform
