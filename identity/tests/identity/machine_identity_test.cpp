/*
 * Table-driven tests of ReadMachineIdentity: each case installs WMI answers, registry values and
 * an etc/oeminfo.ini under a temporary system root, then compares the five outputs with the
 * expected ones. The fixture writes DMI files in SetUp so that cases which keep the default
 * providers see a known machine. Read installs the sources for one call only, and its scoped
 * objects restore them when it returns. The processor count comes from NUMBER_OF_PROCESSORS, which
 * the tests pin or vary. The last test checks against the live DMI folder and is skipped where
 * that folder is absent.
 */
#include <identity/MachineIdentity.h>

#include <framework/platform/Registry.h>
#include <framework/platform/ShellFolders.h>
#include <framework/platform/SystemRoot.h>
#include <framework/platform/WmiProvider.h>
#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using namespace talvex;
using fw::String;
using fw::testing::ScopedEnv;
using fw::testing::TempFolder;
using platform::HKEY_LOCAL_MACHINE;
using platform::RegistryValue;
using platform::ScopedRegistry;
using platform::ScopedWmiProvider;
using platform::WmiClass;

namespace {

const char biosKey[] = "HARDWARE\\DESCRIPTION\\System\\BIOS";
const char oemInfoKey[] = "SOFTWARE\\Microsoft\\PCHealth\\HelpSvc\\OEMInfo";

using Wmi = std::optional<std::vector<WmiClass>>;           // nullopt: WMI not available
using Registry = std::optional<std::vector<RegistryValue>>; // nullopt: the stand-in over DMI

// A nullopt property becomes a NULL value. Win32_BIOS always answers, so that a case can show its
// version and serial are never used for the BIOS text or the serial, which comes from
// Win32_BaseBoard.
std::vector<WmiClass> WmiAnswers(std::optional<String> manufacturer, std::optional<String> model,
                                 std::optional<String> serial)
{
	return {
		{"Win32_ComputerSystem", {{{"Manufacturer", manufacturer}, {"Model", model}}}},
		{"Win32_BaseBoard", {{{"SerialNumber", serial}}}},
		{"Win32_BIOS", {{{"SMBIOSBIOSVersion", String("WMI BIOS")}, {"SerialNumber", String("BIOS-SN")}}}},
	};
}

// BaseBoardProduct is present so that a case can show the serial is never taken from the registry.
const std::vector<RegistryValue> biosValues = {
	{HKEY_LOCAL_MACHINE, biosKey, "SystemManufacturer", "Registry Maker"},
	{HKEY_LOCAL_MACHINE, biosKey, "SystemProductName", "Registry Product"},
	{HKEY_LOCAL_MACHINE, biosKey, "SystemVersion", "Registry BIOS"},
	{HKEY_LOCAL_MACHINE, biosKey, "BaseBoardProduct", "not a serial"},
};
// Has no BIOS key at all, so the product can only come from the OEMInfo Model value.
const std::vector<RegistryValue> oemModelOnly = {
	{HKEY_LOCAL_MACHINE, oemInfoKey, "Model", "OEM Model"},
};

// processors starts at -1 so that a written 0 can be told from an untouched field.
struct Identity {
	String manufacturer, product, bios;
	int processors = -1;
	String serial;
};

// Runs the routine with the given sources in place; the DMI folder of the fixture root
// answers wherever the real providers are used.
class MachineIdentity : public ::testing::Test {
protected:
	// The blanks and newlines differ from file to file, so the expected texts show which source
	// trims and which does not; etc is made here so that each case can write oeminfo.ini into it.
	void SetUp() override
	{
		root.Write("sys/class/dmi/id/sys_vendor", "  DMI Vendor \n");
		root.Write("sys/class/dmi/id/product_name", "DMI Product\n");
		root.Write("sys/class/dmi/id/product_version", "DMI Version \n");
		root.Write("sys/class/dmi/id/board_serial", " DMI-SN\n");
		root.MakeFolder("etc");
	}

	// A nullopt wmi installs an empty provider, which means WMI is unavailable. A nullopt registry
	// installs nothing, and the last table case shows that the default registry then answers from
	// the DMI files under the root.
	Identity Read(const Wmi& wmi, const Registry& registry, const String& serialBefore = "caller")
	{
		platform::ScopedSystemRoot scoped(root.path);
		std::unique_ptr<ScopedWmiProvider> w;
		if(wmi)
			w = std::make_unique<ScopedWmiProvider>(*wmi);
		else
			w = std::make_unique<ScopedWmiProvider>(platform::WmiProvider{});
		std::unique_ptr<ScopedRegistry> r;
		if(registry)
			r = std::make_unique<ScopedRegistry>(*registry);
		// The texts start as "stale" and the serial as the caller's text, so each check shows
		// whether the routine overwrote the output. The serial is expected to keep the caller's
		// text when no source gives one.
		Identity id;
		id.serial = serialBefore;
		id.manufacturer = "stale";
		id.product = "stale";
		id.bios = "stale";
		ReadMachineIdentity(id.manufacturer, id.product, id.bios, id.processors, id.serial);
		return id;
	}

	TempFolder root;
};

} // namespace

TEST_F(MachineIdentity, EachFactFallsThroughItsSources)
{
	struct Row {
		const char* what;
		Wmi wmi;
		Registry registry;
		// The contents of etc/oeminfo.ini; nullopt leaves the file absent.
		std::optional<String> oemInfo;
		// NULL or blank WMI answers set the serial to "", while an unavailable WMI keeps "caller".
		// In the OEM file the key is matched with its exact case, leading blanks are skipped even
		// across a line break, and the end of the text is kept.
		Identity expected;
	} rows[] = {
		{"WMI answers, trimmed; registry not used for them",
	     WmiAnswers(String("  Maker  "), String("\tModel 7\r\n"), String(" SN 1 ")),
	     biosValues,
	     std::nullopt,
	     {"Maker", "Model 7", "Registry BIOS", 0, "SN 1"}},
		{"WMI answers blank or NULL",
	     WmiAnswers(String(" \t "), std::nullopt, std::nullopt),
	     biosValues,
	     "Manufacturer=OEM\r\n",
	     {"Registry Maker", "Registry Product", "Registry BIOS", 0, ""}},
		{"WMI unavailable, BIOS key present",
	     std::nullopt,
	     biosValues,
	     "Manufacturer=OEM\r\n",
	     {"Registry Maker", "Registry Product", "Registry BIOS", 0, "caller"}},
		{"no BIOS key: OEM file and OEMInfo model",
	     std::nullopt,
	     oemModelOnly,
	     "[General]\r\nManufacturer=Maker X\r\nModel=Y\r\n",
	     {"Maker X", "OEM Model", "", 0, "caller"}},
		{"no BIOS key, no OEMInfo model",
	     std::nullopt,
	     std::vector<RegistryValue>{},
	     "[General]\r\nManufacturer=Maker X\r\nModel=Y\r\n",
	     {"Maker X", "", "", 0, "caller"}},
		{"OEM file missing", std::nullopt, std::vector<RegistryValue>{}, std::nullopt, {"", "", "", 0, "caller"}},
		{"OEM file empty", std::nullopt, std::vector<RegistryValue>{}, "", {"", "", "", 0, "caller"}},
		{"OEM file without the key", std::nullopt, std::vector<RegistryValue>{}, "[General]\r\nModel=Y\r\n", {"", "", "", 0, "caller"}},
		{"key with nothing after it takes the next line", std::nullopt, std::vector<RegistryValue>{}, "Manufacturer=\r\nModel=Y", {"Model=Y", "", "", 0, "caller"}},
		{"OEM text is not trimmed at its end", std::nullopt, std::vector<RegistryValue>{}, "manufacturer=lower\nManufacturer=  Maker Y  \n", {"Maker Y  ", "", "", 0, "caller"}},
		{"BIOS never from WMI, serial never from the registry",
	     std::vector<WmiClass>{{"Win32_BIOS", {{{"SMBIOSBIOSVersion", String("WMI BIOS")}}}}},
	     biosValues,
	     std::nullopt,
	     {"Registry Maker", "Registry Product", "Registry BIOS", 0, "caller"}},
		{"the real providers read DMI", std::vector<WmiClass>{}, std::nullopt, std::nullopt, {"  DMI Vendor ", "DMI Product", "DMI Version ", 0, "caller"}}, // registry texts are not trimmed
	};
	// Pinned to "0" so that every row expects 0 processors on any machine.
	ScopedEnv env("NUMBER_OF_PROCESSORS", "0");
	for(const Row& r : rows) {
		SCOPED_TRACE(r.what);
		// Runs before every row so that a file from an earlier row never reaches a row that
		// expects none; a missing file is not an error for remove.
		std::filesystem::remove(root / "etc/oeminfo.ini");
		if(r.oemInfo)
			root.Write("etc/oeminfo.ini", *r.oemInfo);
		Identity got = Read(r.wmi, r.registry);
		EXPECT_EQ(got.manufacturer, r.expected.manufacturer);
		EXPECT_EQ(got.product, r.expected.product);
		EXPECT_EQ(got.bios, r.expected.bios);
		EXPECT_EQ(got.processors, r.expected.processors);
		EXPECT_EQ(got.serial, r.expected.serial);
	}
}

// With no provider or registry installed, WMI answers from the DMI files and is trimmed, while the
// BIOS text comes through the registry and keeps its trailing blank.
TEST_F(MachineIdentity, FromDmiThroughTheRealProviders)
{
	platform::ScopedSystemRoot scoped(root.path);
	Identity id;
	id.serial = "caller";
	ReadMachineIdentity(id.manufacturer, id.product, id.bios, id.processors, id.serial);
	EXPECT_EQ(id.manufacturer, "DMI Vendor"); // WMI texts are trimmed
	EXPECT_EQ(id.product, "DMI Product");
	EXPECT_EQ(id.bios, "DMI Version "); // the registry text is not
	EXPECT_EQ(id.serial, "DMI-SN");

	// Without the DMI folder the classes have no rows and there is no BIOS key.
	std::filesystem::remove_all(root / "sys");
	// With the DMI files gone, only this file can supply the manufacturer.
	root.Write("etc/oeminfo.ini", "Manufacturer=From File\n");
	id.serial = "caller";
	ReadMachineIdentity(id.manufacturer, id.product, id.bios, id.processors, id.serial);
	EXPECT_EQ(id.manufacturer, "From File");
	EXPECT_EQ(id.product, "");
	EXPECT_EQ(id.bios, "");
	EXPECT_EQ(id.serial, "caller");
}

// A leading blank is skipped and digits are read up to the first non-digit, so " 12 cores" gives
// 12 and "abc" gives 0. A negative value is kept, and a value too large for an int is clamped to
// 2147483647.
TEST_F(MachineIdentity, ProcessorCountFromTheEnvironment)
{
	struct Row {
		std::optional<std::string> variable;
		int expected;
	} rows[] = {
		{"8", 8},
		{" 12 cores", 12},
		{"abc", 0},
		{"", 0}, // set, but empty
		{"-3", -3},
		{"99999999999", 2147483647},
		{std::nullopt, platform::OnlineProcessorCount()}, // unset: the processors online
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.variable.value_or("(unset)"));
		ScopedEnv env("NUMBER_OF_PROCESSORS", r.variable);
		// WMI is unavailable and the registry is empty, so only the processor count varies between
		// rows.
		EXPECT_EQ(Read(std::nullopt, std::vector<RegistryValue>{}).processors, r.expected);
	}
	EXPECT_GE(platform::OnlineProcessorCount(), 1);
}

// The bytes 9 to 13 and the blank are trimmed; the two bytes of a UTF-8 no-break space are not.
TEST(TrimWhitespace, RemovesCodesNineToThirteenAndBlank)
{
	EXPECT_EQ(TrimWhitespace("\t\n\v\f\r  Maker X \t\r\n"), "Maker X");
	EXPECT_EQ(TrimWhitespace(" \t "), "");
	EXPECT_EQ(TrimWhitespace("\xc2\xa0"
	                         "x"),
	          "\xc2\xa0"
	          "x"); // no-break space is not white space here
}

TEST(MachineIdentityOnThisMachine, FactsEqualTheDmiFiles)
{
	auto read = [](const char* name) -> std::optional<String> {
		std::ifstream in(String("/sys/class/dmi/id/") + name, std::ios::binary);
		if(!in)
			return std::nullopt;
		// Only one trailing newline is dropped, the same as the files end with.
		String text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		if(!text.empty() && text.back() == '\n')
			text.pop_back();
		return text;
	};
	if(!std::filesystem::is_directory("/sys/class/dmi/id"))
		GTEST_SKIP() << "this machine has no /sys/class/dmi/id (no DMI firmware tables, "
						"for example a container or a virtual machine without SMBIOS)";
	String manufacturer, product, bios, serial = "caller";
	int processors = 0;
	ReadMachineIdentity(manufacturer, product, bios, processors, serial);
	// A vendor that is blank after trimming is skipped, because the routine then falls through to
	// other sources.
	if(auto v = read("sys_vendor"); v && !TrimWhitespace(*v).empty()) {
		EXPECT_EQ(manufacturer, TrimWhitespace(*v));
	}
	if(auto v = read("product_name"); v && !TrimWhitespace(*v).empty()) {
		EXPECT_EQ(product, TrimWhitespace(*v));
	}
	// Compared untrimmed, because the BIOS text comes from the registry, which does not trim.
	EXPECT_EQ(bios, read("product_version").value_or(""));
	if(auto v = read("board_serial"))
		EXPECT_EQ(serial, TrimWhitespace(*v));
	else
		EXPECT_EQ(serial, ""); // unreadable: WMI answers NULL, which is the empty text
}
