/*
 * Tests QueryWmi and QueryWmiValue against a provider holding three classes: one with a single row
 * that has a NULL property, one with two rows, and one with no rows. Each list starts with a
 * sentinel, so a case shows both what was appended and that nothing was cleared. Further tests
 * count COM initialisations across calls and read DMI files under a temporary root through the
 * default provider.
 */
#include <identity/Wmi.h>

#include <framework/platform/SystemRoot.h>
#include <framework/platform/Wmi.h>
#include <framework/platform/WmiProvider.h>
#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace talvex;
using fw::String;
using fw::Value;
using platform::ScopedWmiProvider;
using platform::WmiClass;

namespace {

// The row that uses "ROOT\\CIMV2" shows that the namespace is matched in any letter case.
const String cimv2 = "root\\cimv2";
const Value sentinel = Value(String("earlier"));

// Win32_Battery has no rows, so a query on it runs but appends nothing and returns false.
std::vector<WmiClass> Machine()
{
	return {
		{"Win32_ComputerSystem", {{{"Manufacturer", "ACME"}, {"Model", std::nullopt}}}},
		{"Win32_Processor", {{{"Name", "cpu0"}, {"Cores", "4"}}, {{"Name", "cpu1"}, {"Cores", "8"}}}},
		{"Win32_Battery", {}},
	};
}

} // namespace

// With "Colour" after "Manufacturer", ACME is already in the first list when the query fails, and
// it stays there. "Select * from Win32_" followed by 2100 characters does not fit the 2048-unit
// buffer, so that query is refused before it runs.
TEST(QueryWmi, ResultsAndWhatStaysInTheLists)
{
	struct Row {
		const char* what;
		String wmiClass;
		std::vector<String> properties;
		String wmiNamespace;
		bool result;
		std::vector<std::vector<Value>> lists; // after the sentinel each list starts with
	} rows[] = {
		{"names in any letter case", "win32_computersystem", {"MANUFACTURER", "model"}, cimv2, true, {{sentinel, Value(String("ACME"))}, {sentinel, Value()}}},
		{"every row, in order", "Win32_Processor", {"Name", "Cores"}, "ROOT\\CIMV2", true, {{sentinel, Value(String("cpu0")), Value(String("cpu1"))}, {sentinel, Value(String("4")), Value(String("8"))}}},
		{"unknown class", "Win32_NoSuchThing", {"Name"}, cimv2, false, {{sentinel}}},
		{"class without rows", "Win32_Battery", {"Name"}, cimv2, false, {{sentinel}}},
		{"unknown namespace", "Win32_ComputerSystem", {"Manufacturer"}, "root\\default", false, {{sentinel}}},
		{"unknown property after a good one", "Win32_ComputerSystem", {"Manufacturer", "Colour"}, cimv2, false, {{sentinel, Value(String("ACME"))}, {sentinel}}},
		{"no properties", "Win32_ComputerSystem", {}, cimv2, false, {}},
		{"query too long for its buffer", "Win32_" + String(2100, 'x'), {"Name"}, cimv2, false, {{sentinel}}},
		{"not a class name", "Win32_ComputerSystem where 1=1", {"Manufacturer"}, cimv2, false, {{sentinel}}},
	};
	ScopedWmiProvider provider(Machine());
	for(const Row& r : rows) {
		SCOPED_TRACE(r.what);
		// With no properties there are no lists, and the argument check fails.
		std::vector<std::vector<Value>> lists(r.properties.size(), std::vector<Value>{sentinel});
		std::vector<std::vector<Value>*> results;
		for(auto& l : lists)
			results.push_back(&l);
		EXPECT_EQ(QueryWmi(r.wmiClass, r.properties, results, r.wmiNamespace), r.result);
		EXPECT_EQ(lists, r.lists);
	}
}

TEST(QueryWmi, FalseWithoutWmiOrWithoutAListForEachProperty)
{
	std::vector<Value> a, b;
	{
		ScopedWmiProvider none(platform::WmiProvider{});
		EXPECT_FALSE(QueryWmi("Win32_ComputerSystem", {"Manufacturer"}, {&a}, cimv2));
	}
	ScopedWmiProvider provider(Machine());
	// Fewer lists than properties, and then a null list, are both refused before COM is touched,
	// so `a` stays empty.
	EXPECT_FALSE(QueryWmi("Win32_ComputerSystem", {"Manufacturer", "Model"}, {&a}, cimv2));
	EXPECT_FALSE(QueryWmi("Win32_ComputerSystem", {"Manufacturer", "Model"}, {&a, nullptr}, cimv2));
	EXPECT_TRUE(a.empty());
	EXPECT_TRUE(QueryWmi("Win32_ComputerSystem", {"Manufacturer", "Model"}, {&a, &b}, cimv2));
	// One row gives one value per list.
	EXPECT_EQ(a.size(), 1u);
}

TEST(QueryWmi, CallsInARowEachCleanUpAfterThemselves)
{
	ScopedWmiProvider provider(Machine());
	Value first, second;
	EXPECT_TRUE(QueryWmiValue("Win32_ComputerSystem", "Manufacturer", first, cimv2));
	// The first call set the process's COM security; the second gets RPC_E_TOO_LATE and goes on.
	EXPECT_TRUE(QueryWmiValue("Win32_Processor", "Name", second, cimv2));
	EXPECT_EQ(first.ToString(), "ACME");
	EXPECT_EQ(second.ToString(), "cpu0"); // the first row

	// Both undid their COM initialisation: the thread's next one is the first again.
	EXPECT_EQ(platform::CoInitialize(nullptr), platform::S_OK);
	// The process security set by the first query outlives both calls, so setting it now is too
	// late.
	EXPECT_EQ(platform::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, 4, 3, nullptr, 0, nullptr),
	          platform::RPC_E_TOO_LATE);
	platform::CoUninitialize();
}

TEST(QueryWmi, InsideAnInitialisedThreadOnlyUndoesItsOwnCount)
{
	ScopedWmiProvider provider(Machine());
	// QueryWmi's own CoInitialize then gets S_FALSE, and its CoUninitialize undoes only that
	// count.
	ASSERT_EQ(platform::CoInitialize(nullptr), platform::S_OK); // as the GUI thread is
	Value v;
	EXPECT_TRUE(QueryWmiValue("Win32_ComputerSystem", "Manufacturer", v, cimv2));
	EXPECT_EQ(platform::CoInitialize(nullptr), platform::S_FALSE); // still initialised
	platform::CoUninitialize();
	// These two balance the initialisations on 536 and 539.
	platform::CoUninitialize();
}

TEST(QueryWmiValue, LeavesTheOutputAloneOnFailure)
{
	ScopedWmiProvider provider(Machine());
	Value v = sentinel;
	EXPECT_FALSE(QueryWmiValue("Win32_Battery", "Name", v, cimv2));
	EXPECT_FALSE(QueryWmiValue("Win32_ComputerSystem", "Colour", v, cimv2));
	// Neither failure touched the output.
	EXPECT_TRUE(v == sentinel);
	EXPECT_TRUE(QueryWmiValue("Win32_ComputerSystem", "Model", v, cimv2));
	EXPECT_TRUE(v.IsVoid()); // a NULL property is the void value
}

TEST(QueryWmi, ReadsTheDmiFolderThroughTheRealProvider)
{
	fw::testing::TempFolder root;
	root.Write("sys/class/dmi/id/sys_vendor", "ACME\n");
	root.Write("sys/class/dmi/id/board_serial", "SN-1\n");
	root.Write("sys/class/dmi/id/bios_version", "2.3\n");
	platform::ScopedSystemRoot scoped(root.path);
	std::vector<Value> vendor, model, serial, bios;
	EXPECT_TRUE(QueryWmi("Win32_ComputerSystem", {"Manufacturer", "Model"}, {&vendor, &model}, cimv2));
	EXPECT_EQ(vendor, std::vector<Value>{Value(String("ACME"))});
	// A missing DMI file still gives the row, with a NULL value for that property.
	EXPECT_EQ(model, std::vector<Value>{Value()}); // product_name is missing
	EXPECT_TRUE(QueryWmi("Win32_BaseBoard", {"SerialNumber"}, {&serial}, cimv2));
	EXPECT_EQ(serial, std::vector<Value>{Value(String("SN-1"))});
	EXPECT_TRUE(QueryWmi("Win32_BIOS", {"SMBIOSBIOSVersion"}, {&bios}, cimv2));
	EXPECT_EQ(bios, std::vector<Value>{Value(String("2.3"))});
}
