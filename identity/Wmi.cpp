#include <identity/Wmi.h>

#include <Talvex/Talvex/Variant.h>
#include <framework/core/Utf.h>
#include <framework/platform/TextConversion.h>
#include <framework/platform/Wmi.h>

namespace talvex {

using namespace fw;
using namespace platform;

namespace {

constexpr int queryBufferSize = 2048;

// What one query holds; released on every way out, in this order, and COM uninitialised.
struct WmiSession {
	IWbemClassObject* row = nullptr;
	IEnumWbemClassObject* rows = nullptr;
	IWbemServices* services = nullptr;
	IWbemLocator* locator = nullptr;
	BSTR strings[2] = {};

	WmiSession() = default;
	WmiSession(const WmiSession&) = delete;
	WmiSession& operator=(const WmiSession&) = delete;
	~WmiSession()
	{
		ReleaseRow();
		if(rows)
			rows->Release();
		if(services)
			services->Release();
		if(locator)
			locator->Release();
		FreeStrings();
		CoUninitialize();
	}
	void ReleaseRow()
	{
		if(row)
			row->Release();
		row = nullptr;
	}
	void FreeStrings()
	{
		for(BSTR& s : strings) {
			SysFreeString(s);
			s = nullptr;
		}
	}
};

BSTR MakeBstr(const String& s)
{
	return SysAllocString(ToUtf16(s).c_str());
}

// Every property needs a list to receive its values.
bool HasListForEachProperty(const std::vector<String>& properties, const std::vector<std::vector<Value>*>& results)
{
	if(properties.empty() || results.size() < properties.size())
		return false;
	for(size_t i = 0; i < properties.size(); i++)
		if(!results[i])
			return false;
	return true;
}

// Process security, the locator, the services of `wmiNamespace` and their proxy security.
bool ConnectToNamespace(WmiSession& s, const String& wmiNamespace)
{
	HRESULT hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT,
	                                  RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
	if(hr != S_OK && hr != RPC_E_TOO_LATE)
		return false;

	void* locator = nullptr;
	if(FAILED(CoCreateInstance(CLSID_WbemAdministrativeLocator, nullptr,
	                           CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IWbemLocator, &locator)) ||
	   !locator)
		return false;
	s.locator = static_cast<IWbemLocator*>(locator);

	s.strings[0] = MakeBstr(wmiNamespace);
	hr = s.locator->ConnectServer(s.strings[0], nullptr, nullptr, nullptr, 0, nullptr, nullptr, &s.services);
	s.FreeStrings();
	if(hr != S_OK || !s.services)
		return false;

	return !FAILED(CoSetProxyBlanket(s.services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
	                                 RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE));
}

// "Select * from CLASS" in WQL; the row enumerator in `s.rows`.
bool SelectAllOf(WmiSession& s, const String& wmiClass)
{
	// A query that does not fit the buffer, terminator included, is refused.
	const String query = "Select * from " + wmiClass;
	char16_t wideQuery[queryBufferSize];
	if(MultiByteToWideChar(CP_UTF8, 0, query.c_str(), -1, wideQuery, queryBufferSize) == 0)
		return false;
	s.strings[0] = SysAllocString(u"WQL");
	s.strings[1] = SysAllocString(wideQuery);
	HRESULT hr = s.services->ExecQuery(s.strings[0], s.strings[1], WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &s.rows);
	s.FreeStrings();
	return hr == S_OK && s.rows;
}

// Appends each property of the row in `s.row` to its list; false at the first property
// the row does not give (the values appended before it stay).
bool AppendRowValues(WmiSession& s, const std::vector<String>& properties,
                     const std::vector<std::vector<Value>*>& results)
{
	for(size_t i = 0; i < properties.size(); i++) {
		s.strings[0] = MakeBstr(properties[i]);
		VARIANT value;
		VariantInit(&value);
		HRESULT hr = s.row->Get(s.strings[0], 0, &value, nullptr, nullptr);
		s.FreeStrings();
		if(hr != S_OK)
			return false;
		results[i]->push_back(VariantToValue(value));
		VariantClear(&value);
	}
	return true;
}

} // namespace

bool QueryWmi(String wmiClass, const std::vector<String>& properties,
              const std::vector<std::vector<Value>*>& results, String wmiNamespace)
{
	if(!HasListForEachProperty(properties, results))
		return false;

	HRESULT hr = CoInitialize(nullptr);
	if(hr != S_OK && hr != S_FALSE)
		return false;
	WmiSession s;
	if(!ConnectToNamespace(s, wmiNamespace) || !SelectAllOf(s, wmiClass))
		return false;

	bool appended = false;
	for(;;) {
		ULONG returned = 0;
		hr = s.rows->Next(WBEM_INFINITE, 1, &s.row, &returned);
		if(returned == 0) {
			s.row = nullptr;
			return appended; // false: the query matched nothing
		}
		if(hr != S_OK || !AppendRowValues(s, properties, results))
			return false;
		appended = true;
		s.ReleaseRow();
	}
}

bool QueryWmiValue(String wmiClass, String property, Value& value, String wmiNamespace)
{
	std::vector<String> properties{property};
	std::vector<Value> values;
	std::vector<std::vector<Value>*> results{&values};
	if(!QueryWmi(wmiClass, properties, results, wmiNamespace))
		return false;
	value = values[0];
	return true;
}

} // namespace talvex
