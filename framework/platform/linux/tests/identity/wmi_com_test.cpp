/*
 * Checks the COM and WMI layer that answers WQL queries from the provider's classes. It covers
 * per-thread COM initialisation, one-time security setup, creating the locator, connecting to the
 * namespace and parsing queries. It also reads rows and properties whose values come from DMI
 * files under a scoped system root. Helpers hold a BSTR and a COM initialisation in scoped
 * objects, and Locator, Connect and Query shorten the calls each test makes in that order.
 */
#include <framework/platform/SystemRoot.h>
#include <framework/platform/Wmi.h>
#include <framework/platform/WmiProvider.h>

#include <framework/core/testing/SysFaults.h>
#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using fw::testing::TempFolder;

namespace {

// Owns a BSTR for the length of a call.
struct Bstr {
	// The BSTR is freed with the object, so it must outlive the call it is passed to; a temporary
	// lasts to the end of the full expression.
	explicit Bstr(const char16_t* s) : s(SysAllocString(s)) {}
	~Bstr() { SysFreeString(s); }
	operator BSTR() const { return s; }
	BSTR s;
};

// COM initialised on this thread for the test.
struct ComScope {
	ComScope() { CoInitialize(nullptr); }
	~ComScope() { CoUninitialize(); }
};

IWbemLocator* Locator()
{
	void* p = nullptr;
	// An EXPECT rather than an ASSERT lets the helper return a value, so callers check the pointer
	// themselves.
	EXPECT_EQ(CoCreateInstance(CLSID_WbemAdministrativeLocator, nullptr,
	                           CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IWbemLocator, &p),
	          S_OK);
	return static_cast<IWbemLocator*>(p);
}

IWbemServices* Connect(IWbemLocator* locator, const char16_t* ns, HRESULT expected = S_OK)
{
	IWbemServices* services = nullptr;
	// expected lets a test ask for a failing connection; the services pointer is returned as the
	// call left it.
	EXPECT_EQ(locator->ConnectServer(Bstr(ns), nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services),
	          expected);
	return services;
}

HRESULT Query(IWbemServices* services, const char16_t* language, const char16_t* query,
              IEnumWbemClassObject** rows)
{
	return services->ExecQuery(Bstr(language), Bstr(query), WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, rows);
}

} // namespace

TEST(Com, InitialisationNestsPerThread)
{
	EXPECT_EQ(CoInitialize(nullptr), S_OK);
	// A nested call on the same thread returns S_FALSE and still needs its own CoUninitialize.
	EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
	CoUninitialize();
	CoUninitialize();
	// Balanced again: the next one is the first once more.
	EXPECT_EQ(CoInitialize(nullptr), S_OK);
	CoUninitialize();
}

TEST(Com, SecurityIsSetOncePerProcess)
{
	// Security cannot be set before COM is initialised on the thread.
	EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT,
	                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
	          CO_E_NOTINITIALIZED);
	ComScope com;
	HRESULT first = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT,
	                                     RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
	EXPECT_TRUE(first == S_OK || first == RPC_E_TOO_LATE); // another test may have set it
	// Once security is set in the process, every later call gets RPC_E_TOO_LATE.
	EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT,
	                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
	          RPC_E_TOO_LATE);
}

TEST(Com, LocatorNeedsComAndAvailableWmi)
{
	// p starts non-null to show that a failing call clears it.
	void* p = reinterpret_cast<void*>(1);
	EXPECT_EQ(CoCreateInstance(CLSID_WbemAdministrativeLocator, nullptr, 5, IID_IWbemLocator, &p),
	          CO_E_NOTINITIALIZED);
	EXPECT_EQ(p, nullptr);
	ComScope com;
	// An unknown class id and an unknown interface id fail with different codes.
	EXPECT_EQ(CoCreateInstance(CLSID{1, 2, 3, {}}, nullptr, 5, IID_IWbemLocator, &p), REGDB_E_CLASSNOTREG);
	EXPECT_EQ(CoCreateInstance(CLSID_WbemAdministrativeLocator, nullptr, 5, IID{1, 2, 3, {}}, &p),
	          E_NOINTERFACE);
	// With an empty provider, the locator class counts as not registered.
	ScopedWmiProvider none(WmiProvider{});
	EXPECT_EQ(CoCreateInstance(CLSID_WbemAdministrativeLocator, nullptr, 5, IID_IWbemLocator, &p),
	          REGDB_E_CLASSNOTREG);
	EXPECT_EQ(p, nullptr);
}

TEST(Wmi, OnlyRootCimv2Exists)
{
	ComScope com;
	IWbemLocator* locator = Locator();
	ASSERT_NE(locator, nullptr);
	// Only root\cimv2 is accepted, in any case but only with backslashes. The others fail and
	// leave a null services pointer.
	for(const char16_t* bad : {u"root\\default", u"root", u"", u"root\\cimv2\\x", u"root/cimv2"}) {
		// Each UTF-16 unit is narrowed to one char for the trace label, which is enough for these
		// ASCII names.
		SCOPED_TRACE(std::string(bad, bad + std::u16string(bad).size()));
		EXPECT_EQ(Connect(locator, bad, WBEM_E_INVALID_NAMESPACE), nullptr);
	}
	IWbemServices* services = Connect(locator, u"ROOT\\CimV2");
	ASSERT_NE(services, nullptr);
	EXPECT_EQ(CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
	                            RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
	          S_OK);
	services->Release();
	locator->Release();
}

TEST(Wmi, QueriesAreCheckedBeforeTheyRun)
{
	// A class with no rows is enough for a query on it to succeed.
	ScopedWmiProvider provider(std::vector<WmiClass>{{"Win32_BIOS", {}}});
	ComScope com;
	IWbemLocator* locator = Locator();
	IWbemServices* services = Connect(locator, u"root\\cimv2");
	ASSERT_NE(services, nullptr);
	struct Row {
		const char16_t* language;
		const char16_t* query;
		HRESULT result;
	} rows[] = {
		{u"WQL", u"Select * from Win32_BIOS", S_OK},
		{u"wql", u"  SELECT  *FROM\tWIN32_bios ", S_OK},
		{u"SQL", u"Select * from Win32_BIOS", WBEM_E_INVALID_QUERY_TYPE},
		{u"WQL", u"Select Name from Win32_BIOS", WBEM_E_INVALID_QUERY},
		{u"WQL", u"Select * from", WBEM_E_INVALID_QUERY},
		{u"WQL", u"Select * fromWin32_BIOS", WBEM_E_INVALID_QUERY},
		{u"WQL", u"Select * from Win32_BIOS where x=1", WBEM_E_INVALID_QUERY},
		{u"WQL", u"Select * from Win32_NoSuchClass", WBEM_E_INVALID_CLASS},
	};
	// The language name ignores case. A query takes only SELECT * FROM and a class name, with
	// keywords in any case and any blanks or tabs, even none between * and FROM. A column list, a
	// missing or unseparated class name and a WHERE clause are refused, and an unknown class gives
	// WBEM_E_INVALID_CLASS.
	for(const Row& r : rows) {
		SCOPED_TRACE(std::string(r.query, r.query + std::u16string(r.query).size()));
		// e starts non-null to show that a refused query clears it.
		IEnumWbemClassObject* e = reinterpret_cast<IEnumWbemClassObject*>(1);
		EXPECT_EQ(Query(services, r.language, r.query, &e), r.result);
		if(r.result == S_OK) {
			ASSERT_NE(e, nullptr);
			e->Release();
		}
		else
			EXPECT_EQ(e, nullptr);
	}
	services->Release();
	locator->Release();
}

TEST(Wmi, ReadsRowsAndPropertiesFromTheDmiFolder)
{
	TempFolder root;
	root.Write("sys/class/dmi/id/sys_vendor", "  ACME Computers  \n");
	root.Write("sys/class/dmi/id/product_name", "Rocket 3000\n");
	root.Write("sys/class/dmi/id/board_serial", "Ünïcode-42\n");
	ScopedSystemRoot scoped(root.path);

	ComScope com;
	IWbemLocator* locator = Locator();
	IWbemServices* services = Connect(locator, u"root\\cimv2");
	IEnumWbemClassObject* rows = nullptr;
	ASSERT_EQ(Query(services, u"WQL", u"Select * from Win32_ComputerSystem", &rows), S_OK);

	IWbemClassObject* row = nullptr;
	ULONG returned = 0;
	ASSERT_EQ(rows->Next(WBEM_INFINITE, 1, &row, &returned), S_OK);
	ASSERT_EQ(returned, 1u);

	VARIANT v;
	CIMTYPE type = 0;
	// Property names match without regard to case; the value comes back as a BSTR typed
	// CIM_STRING.
	ASSERT_EQ(row->Get(u"MANUFACTURER", 0, &v, &type, nullptr), S_OK);
	EXPECT_EQ(v.vt, VT_BSTR);
	EXPECT_EQ(type, CIM_STRING);
	EXPECT_EQ(std::u16string(v.bstrVal), u"  ACME Computers  "); // only the line feed goes
	VariantClear(&v);
	ASSERT_EQ(row->Get(u"model", 0, &v, nullptr, nullptr), S_OK);
	EXPECT_EQ(std::u16string(v.bstrVal), u"Rocket 3000");
	VariantClear(&v);
	// A property the class lacks gives WBEM_E_NOT_FOUND. A missing file, by contrast, gives a
	// present property with a null value.
	EXPECT_EQ(row->Get(u"Name", 0, &v, nullptr, nullptr), WBEM_E_NOT_FOUND);
	row->Release();

	// The class has one row only.
	row = reinterpret_cast<IWbemClassObject*>(1);
	// Past the last row, Next gives WBEM_S_FALSE and returns no object.
	EXPECT_EQ(rows->Next(WBEM_INFINITE, 1, &row, &returned), WBEM_S_FALSE);
	EXPECT_EQ(returned, 0u);
	rows->Release();

	ASSERT_EQ(Query(services, u"WQL", u"Select * from Win32_BaseBoard", &rows), S_OK);
	ASSERT_EQ(rows->Next(WBEM_INFINITE, 1, &row, &returned), S_OK);
	ASSERT_EQ(row->Get(u"SerialNumber", 0, &v, nullptr, nullptr), S_OK);
	// Non-ASCII bytes in the file come back as the same text in UTF-16.
	EXPECT_EQ(std::u16string(v.bstrVal), u"Ünïcode-42");
	VariantClear(&v);
	ASSERT_EQ(row->Get(u"Version", 0, &v, nullptr, nullptr), S_OK); // board_version is missing
	EXPECT_EQ(v.vt, VT_NULL);
	row->Release();
	rows->Release();
	services->Release();
	locator->Release();
}

TEST(Wmi, ClassesHaveNoRowsWithoutTheDmiFolder)
{
	TempFolder root;
	ScopedSystemRoot scoped(root.path);
	// Without the DMI folder every class keeps its name but has no rows.
	for(const WmiClass& c : DmiWmiClasses()) {
		SCOPED_TRACE(c.name);
		EXPECT_TRUE(c.rows.empty());
	}
}

TEST(Wmi, FailingCallsGiveNoRowOrANullPropertyNeverAWrongValue)
{
	TempFolder root;
	root.Write("sys/class/dmi/id/sys_vendor", "ACME Computers\n");
	root.Write("sys/class/dmi/id/product_name", "Rocket 3000\n");
	ScopedSystemRoot scoped(root.path);
	// Index i of names and texts matches property i of the Win32_ComputerSystem row.
	const fw::String names[] = {"Manufacturer", "Model"}, texts[] = {"ACME Computers", "Rocket 3000"};
	WmiClass computer; // Win32_ComputerSystem
	bool noRow = false, nullProperty = false;
	fw::testing::ForEachFailingCall(
		[] {},
		[&] {
			// Index 0 is Win32_ComputerSystem, the first class DmiWmiClasses builds. The call
			// counts as a success only with one row whose two values are both present.
			computer = DmiWmiClasses().at(0);
			return computer.rows.size() == 1 && computer.rows[0].at(0).text && computer.rows[0].at(1).text;
		},
		[&](bool ok, const fw::String& what) {
			SCOPED_TRACE(what);
			if(what.rfind("short", 0) == 0) {
				EXPECT_TRUE(ok); // a short count is no error
			}
			// Whatever fails, a row either goes entirely, or keeps every name with either the
			// right text or none, so a wrong value never appears.
			noRow |= computer.rows.empty();
			for(const WmiRow& row : computer.rows)
				for(size_t i = 0; i < row.size(); i++) {
					EXPECT_EQ(row[i].name, names[i]);
					if(row[i].text) {
						EXPECT_EQ(*row[i].text, texts[i]);
					}
					nullProperty |= !row[i].text;
				}
		});
	// Across all injected faults, both kinds of loss must occur at least once.
	EXPECT_TRUE(noRow);        // a failing look at the DMI folder
	EXPECT_TRUE(nullProperty); // a failing read of one of its files
}
