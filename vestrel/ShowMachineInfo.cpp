#include <vestrel/vestrel.h>

#include <framework/core/Env.h>
#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>
#include <framework/gui/Prompt.h>
#include <framework/richtext/DeQtf.h>
#include <platform/SystemRoot.h>

#include <cstdlib>
#include <fstream>

using namespace fw;

namespace {

// until Talvex has the special folders
String ConfigHome()
{
	String config = GetEnv("XDG_CONFIG_HOME");
	return config.empty() ? GetEnv("HOME") + "/.config" : config;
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
			dir = GetEnv("HOME") + dir.substr(5);
		return DirectoryExists(dir) ? dir : "";
	}
	return "";
}

String GetProgramsFolder()
{
	return DirectoryExists("/usr/bin") ? "/usr/bin" : "";
}

String GetAppDataFolder()
{
	String dir = ConfigHome();
	return DirectoryExists(dir) ? dir : "";
}

// until identity has ReadMachineIdentity
String ReadDmi(const char* name)
{
	String value = LoadFile(platform::SystemFile(String("/sys/class/dmi/id/") + name));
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
	processors = atoi(GetEnv("NUMBER_OF_PROCESSORS").c_str());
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
