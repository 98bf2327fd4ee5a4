#include <vestrel/vestrel.h>

#include <framework/gui/Prompt.h>
#include <framework/richtext/DeQtf.h>
#include <platform/SystemRoot.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace fw;

namespace {

bool IsFolder(const String& path)
{
	struct stat st;
	return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

String GetEnvText(const char* name)
{
	const char* v = getenv(name);
	return v ? v : "";
}

// until framework/core has GetCurrentDirectory
String GetCurrentDirectory()
{
	char buf[PATH_MAX];
	return getcwd(buf, sizeof(buf)) ? buf : "";
}

// until Talvex has the special folders
String ConfigHome()
{
	String config = GetEnvText("XDG_CONFIG_HOME");
	return config.empty() ? GetEnvText("HOME") + "/.config" : config;
}

String GetDesktopFolder()
{
	std::ifstream in(ConfigHome() + "/user-dirs.dirs");
	String line;
	while(std::getline(in, line)) {
		const String key = "XDG_DESKTOP_DIR=\"";
		if(line.compare(0, key.size(), key) != 0 || line.back() != '"')
			continue;
		String dir = line.substr(key.size(), line.size() - key.size() - 1);
		if(dir.compare(0, 5, "$HOME") == 0)
			dir = GetEnvText("HOME") + dir.substr(5);
		return IsFolder(dir) ? dir : "";
	}
	return "";
}

String GetProgramsFolder()
{
	return IsFolder("/usr/bin") ? "/usr/bin" : "";
}

String GetAppDataFolder()
{
	String dir = ConfigHome();
	return IsFolder(dir) ? dir : "";
}

// until identity has ReadMachineIdentity
String ReadDmi(const char* name)
{
	std::ifstream in(platform::SystemFile(String("/sys/class/dmi/id/") + name));
	std::stringstream text;
	text << in.rdbuf();
	String value = text.str();
	size_t end = value.find_last_not_of(" \t\r\n");
	size_t start = value.find_first_not_of(" \t\r\n");
	return end == String::npos ? "" : value.substr(start, end - start + 1);
}

void ReadMachineIdentity(String& manufacturer, String& product, String& biosVersion, int& processors,
                         String& serial)
{
	manufacturer = ReadDmi("sys_vendor");
	product = ReadDmi("product_name");
	biosVersion = ReadDmi("product_version");
	processors = atoi(GetEnvText("NUMBER_OF_PROCESSORS").c_str());
	String s = ReadDmi("board_serial");
	if(!s.empty())
		serial = s;
}

} // namespace

void vestrel::ShowMachineInfo()
{
	String manufacturer, product, biosVersion, serial;
	int processors = 0;
	ReadMachineIdentity(manufacturer, product, biosVersion, processors, serial);

	PromptOK(DeQtf(GetCurrentDirectory()));
	// The identity texts come from outside the program: shown literally, never as markup.
	PromptOK(DeQtf(serial));
	PromptOK(DeQtf(manufacturer));
	PromptOK(DeQtf(product));
	PromptOK("\1" + GetCurrentDirectory());
	PromptOK(DeQtf(GetDesktopFolder()));
	PromptOK(DeQtf(GetProgramsFolder()));
	PromptOK(DeQtf(GetAppDataFolder()));
}
