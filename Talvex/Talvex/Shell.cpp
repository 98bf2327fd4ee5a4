#include <Talvex/Talvex/Shell.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>
#include <platform/Shell.h>

#include <cerrno>
#include <cstdio>
#include <string>

using namespace fw;

namespace talvex {

namespace {

// Creates the probe file exclusively: "dummy" + extension, or "dummy1" + extension, ...
// when the name is taken. "" when no probe could be made.
String CreateProbe(const String& folder, const String& extension)
{
	for(int n = 0; n < 1000; n++) {
		String path = AppendFileName(folder, "dummy" + (n ? std::to_string(n) : String()) + extension);
		if(std::FILE* f = std::fopen(path.c_str(), "wbx")) {
			std::fputs("   ", f);
			std::fclose(f);
			return path;
		}
		if(errno != EEXIST)
			break;
	}
	return String();
}

} // namespace

bool OpenWithAssociatedProgram(const char* path)
{
	if(!path)
		return false;
	// "/" is already this system's separator: the path goes on as it is.
	return ShellOpen(path) || RunAssociatedProgram(path);
}

bool ShellOpen(const char* path)
{
	return path && platform::LaunchDefaultApplication(path);
}

bool RunAssociatedProgram(const char* path)
{
	if(!path)
		return false;
	String document = path;
	String program = ProgramForExtension(GetFileExt(document));
	// A relative name starting with "-" would be read as an option, not as the document.
	if(!document.empty() && document[0] == '-')
		document = "./" + document;
	return platform::StartProgram(program, document);
}

String ProgramForExtension(String extension)
{
	if(extension.empty() || extension[0] != '.')
		extension.insert(0, ".");
	// A "/" would put the probe outside the home folder; such a text is no extension.
	if(extension.find('/') != String::npos || extension.find('\0') != String::npos)
		return String();
	String home = GetHomeDirectory();
	if(home.empty())
		return String();
	String probe = CreateProbe(home, extension);
	if(probe.empty())
		return String();
	String program = FileExists(probe) ? platform::DefaultApplicationExecutable(probe) : String();
	// Not FileDelete: under a strict umask the probe is write-protected, which it refuses.
	std::remove(probe.c_str());
	return program;
}

} // namespace talvex
