#include <Talvex/Talvex/Shell.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileReplace.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FolderAt.h>
#include <framework/core/Path.h>
#include <framework/platform/Shell.h>

#include <cerrno>
#include <string>

using namespace fw;

namespace talvex {

namespace {

// Creates the probe file exclusively in `folder`: "dummy" + extension, or "dummy1" +
// extension, ... when the name is taken. Its name, or "" when no probe could be made.
String CreateProbe(int folder, const String& extension)
{
	for(int n = 0; n < 1000; n++) {
		String name = "dummy" + (n ? std::to_string(n) : String()) + extension;
		FileReplacement probe(folder, name);
		probe.SetNoReplace();
		if(probe.Open() && probe.Write("   ") && probe.Commit())
			return name;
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
	// The probe is made and removed in the folder that was opened, whatever its path
	// names meanwhile.
	Fd folder(OpenFolder(home));
	String name = folder ? CreateProbe(folder.Get(), extension) : String();
	if(name.empty())
		return String();
	String probe = AppendFileName(home, name);
	String program = FileExists(probe) ? platform::DefaultApplicationExecutable(probe) : String();
	// Not FileDelete: under a strict umask the probe is write-protected, which it refuses.
	UnlinkBeneath(folder.Get(), name);
	return program;
}

} // namespace talvex
