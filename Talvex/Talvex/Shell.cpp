#include <Talvex/Talvex/Shell.h>

#include <platform/Shell.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace fw;

namespace talvex {

namespace {

// until framework/core has GetHomeDirectory
String GetHomeDirectory()
{
	const char* home = std::getenv("HOME");
	return home ? String(home) : String();
}

// until framework/core has AppendFileName
String AppendFileName(const String& folder, const String& name)
{
	if(folder.empty())
		return name;
	return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// until framework/core has GetFileExt
String GetFileExt(const String& path)
{
	size_t slash = path.rfind('/');
	size_t dot = path.rfind('.');
	if(dot == String::npos || (slash != String::npos && dot < slash))
		return String();
	return path.substr(dot);
}

// until framework/core has FileExists
bool FileExists(const String& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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
	if(probe.empty() || !FileExists(probe))
		return String();
	String program = platform::DefaultApplicationExecutable(probe);
	std::remove(probe.c_str());
	return program;
}

} // namespace talvex
