#include <identity/MachineIdentity.h>

#include <identity/Wmi.h>
#include <Talvex/Talvex/StandardFolders.h>
#include <Talvex/Talvex/TextScanner.h>
#include <framework/core/Env.h>
#include <framework/core/Text.h>
#include <framework/core/Value.h>
#include <platform/Registry.h>
#include <platform/ShellFolders.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace talvex {

using namespace fw;

namespace {

const char wmiNamespace[] = "root\\cimv2";
const char biosKey[] = "HARDWARE\\DESCRIPTION\\System\\BIOS";
const char oemInfoKey[] = "SOFTWARE\\Microsoft\\PCHealth\\HelpSvc\\OEMInfo";

// until framework/core has LoadFile
String LoadWholeFile(const String& path)
{
	std::ifstream in(path, std::ios::binary);
	return in ? String((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) : String();
}

// until framework/core has AppendFileName
String JoinFileName(const String& folder, const String& name)
{
	if(folder.empty())
		return name;
	return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A machine-wide registry text; the system code page is UTF-8 here, so it needs no conversion.
String MachineRegistryText(const char* value, const char* key)
{
	return platform::GetWinRegString(value, key, platform::HKEY_LOCAL_MACHINE);
}

// The trimmed text of a WMI property of root\cimv2; "" when WMI gives none.
bool WmiText(const char* wmiClass, const char* property, String& text)
{
	Value value;
	if(!QueryWmiValue(wmiClass, property, value, wmiNamespace))
		return false;
	text = TrimWhitespace(value.ToString());
	return true;
}

// The C runtime's atoi, without its undefined overflow: leading blanks and sign, then digits.
int LeadingInt(const String& s)
{
	errno = 0;
	long n = std::strtol(s.c_str(), nullptr, 10);
	if(n > INT_MAX)
		return INT_MAX;
	if(n < INT_MIN)
		return INT_MIN;
	return int(n);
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
		TextScanner oemInfo(LoadWholeFile(JoinFileName(SystemDirPath(), "oeminfo.ini")));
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
	// processors stands in for it.
	const String processors = GetEnv("NUMBER_OF_PROCESSORS");
	processorCount = processors.empty() ? platform::OnlineProcessorCount() : LeadingInt(processors);

	WmiText("Win32_BaseBoard", "SerialNumber", serial);
}

} // namespace talvex
