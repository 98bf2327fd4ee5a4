/*
 * Changes the working directory, refusing an empty path before chdir.
 */
#include <framework/platform/CurrentDirectory.h>

#include <unistd.h>

namespace platform {

bool ChangeDirectory(const fw::String& path)
{
	return !path.empty() && chdir(path.c_str()) == 0;
}

} // namespace platform
