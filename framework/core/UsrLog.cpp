#include <framework/core/UsrLog.h>

#include <cstdio>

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
	if(FILE* f = std::fopen(LogPath().c_str(), "a")) {
		std::fputs(line ? line : "", f);
		std::fputc('\n', f);
		std::fclose(f);
	}
}

void DeleteUsrLog()
{
	if(!IsUsrLogActive())
		return;
	std::remove(LogPath().c_str());
	LogPath().clear();
}

} // namespace fw
