#include <identity/MachineIdentity.h>

#include <identity/Wmi.h>
#include <Talvex/Talvex/StandardFolders.h>
#include <Talvex/Talvex/TextScanner.h>
#include <framework/core/Env.h>
#include <framework/core/FileSystem.h>
#include <framework/core/Format.h>
#include <framework/core/Path.h>
#include <framework/core/Text.h>
#include <framework/core/Value.h>
#include <framework/platform/Registry.h>
#include <framework/platform/ShellFolders.h>

#include <optional>

namespace talvex {

using namespace fw;

namespace {

const char wmiNamespace[] = "root\\cimv2";
const char biosKey[] = "HARDWARE\\DESCRIPTION\\System\\BIOS";
const char oemInfoKey[] = "SOFTWARE\\Microsoft\\PCHealth\\HelpSvc\\OEMInfo";

// A machine-wide registry text; the system code page is UTF-8 here, so it needs no conversion.
String MachineRegistryText(const char* value, const char* key)
{
	return platform::GetWinRegString(value, key, platform::HKEY_LOCAL_MACHINE);
}

// Sets `text` to the trimmed text of a WMI property of root\cimv2; false, and `text`
// left as it was, when WMI gives no value.
bool WmiText(const char* wmiClass, const char* property, String& text)
{
	Value value;
	if(!QueryWmiValue(wmiClass, property, value, wmiNamespace))
		return false;
	text = TrimWhitespace(value.ToString());
	return true;
}

} // namespace

String TrimWhitespace(const String& s)
{
	return TrimLeft(TrimRight(s));
}

void ReadMachineIdentity(String& manufacturer, String& productName, String& biosVersion,
                         int& processorCount, String& serial)
{
	manufacturer.clear();
	WmiText("Win32_ComputerSystem", "manufacturer", manufacturer);
	if(manufacturer.empty())
		manufacturer = MachineRegistryText("SystemManufacturer", biosKey);
	if(manufacturer.empty()) {
		TextScanner oemInfo(LoadFile(AppendFileName(SystemDirPath(), "oeminfo.ini")));
		if(oemInfo.SkipPast("Manufacturer="))
			manufacturer = oemInfo.ReadToken("\r\n");
	}

	productName.clear();
	WmiText("Win32_ComputerSystem", "model", productName);
	if(productName.empty())
		productName = MachineRegistryText("SystemProductName", biosKey);
	if(productName.empty())
		productName = MachineRegistryText("Model", oemInfoKey);

	biosVersion = MachineRegistryText("SystemVersion", biosKey);

	// NUMBER_OF_PROCESSORS is a Windows variable; where it is unset, the count of online
	// processors stands in for it. Set but empty, it reads as 0, as atoi reads it.
	const std::optional<String> processors = FindEnv("NUMBER_OF_PROCESSORS");
	processorCount = processors ? LeadingInt(*processors) : platform::OnlineProcessorCount();

	WmiText("Win32_BaseBoard", "SerialNumber", serial);
}

} // namespace talvex
