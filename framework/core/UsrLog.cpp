/*
 * Keeps the user log's path in a function-local static; an empty path means the log is off. Each
 * line opens the file for appending anew. Deleting unlinks the file relative to the current
 * directory and clears the path.
 */
#include <framework/core/UsrLog.h>

#include <framework/core/Stream.h>
#include <framework/core/SysCalls.h>

#include <fcntl.h>

namespace fw {

namespace {

String& LogPath()
{
	static String path; // empty while the log is off
	return path;
}

} // namespace

void ActivateUsrLog(const String& path)
{
	LogPath() = path;
}

bool IsUsrLogActive()
{
	return !LogPath().empty();
}

void UsrLog(const char* line)
{
	if(!IsUsrLogActive())
		return;
	FileAppend out(LogPath());
	out.Put(String(line ? line : "") + "\n");
}

void DeleteUsrLog()
{
	if(!IsUsrLogActive())
		return;
	Sys().unlinkat(AT_FDCWD, LogPath().c_str(), 0);
	LogPath().clear();
}

} // namespace fw
