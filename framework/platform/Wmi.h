#pragma once
// The COM-shaped WMI surface: COM initialisation and security, the administrative locator,
// services, the row enumerator and the row object, with the result codes of Windows. Only
// the namespace root\cimv2 exists; the Linux backend answers its classes from the WMI
// provider (WmiProvider.h).
#include <framework/platform/ComTypes.h>
#include <framework/platform/Variant.h>

namespace platform {

constexpr HRESULT WBEM_S_FALSE = 1;
constexpr HRESULT WBEM_E_FAILED = MakeHResult(0x80041001);
constexpr HRESULT WBEM_E_NOT_FOUND = MakeHResult(0x80041002);
constexpr HRESULT WBEM_E_INVALID_PARAMETER = MakeHResult(0x80041008);
constexpr HRESULT WBEM_E_INVALID_NAMESPACE = MakeHResult(0x8004100E);
constexpr HRESULT WBEM_E_INVALID_CLASS = MakeHResult(0x80041010);
constexpr HRESULT WBEM_E_INVALID_QUERY = MakeHResult(0x80041017);
constexpr HRESULT WBEM_E_INVALID_QUERY_TYPE = MakeHResult(0x80041018);

constexpr DWORD RPC_C_AUTHN_LEVEL_CALL = 3;
constexpr DWORD RPC_C_AUTHN_LEVEL_PKT = 4;
constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
constexpr DWORD EOAC_NONE = 0;
constexpr DWORD RPC_C_AUTHN_WINNT = 10;
constexpr DWORD RPC_C_AUTHZ_NONE = 0;
constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 4;
constexpr long WBEM_FLAG_RETURN_IMMEDIATELY = 16;
constexpr long WBEM_INFINITE = -1;

using CIMTYPE = long;
constexpr CIMTYPE CIM_STRING = 8;

extern const CLSID CLSID_WbemAdministrativeLocator;
extern const IID IID_IWbemLocator;

class IWbemContext; // never created here; always passed as nullptr

// The interfaces of the WMI objects; each backend implements them. The objects are
// reference-counted: the caller releases what it was handed.

// One row of a query.
class IWbemClassObject : public IUnknown {
public:
	// The property `name` (letter case ignored) as VT_BSTR or VT_NULL; the caller clears
	// `value`. WBEM_E_NOT_FOUND for a property the row does not have.
	virtual HRESULT Get(LPCWSTR name, long flags, VARIANT* value, CIMTYPE* type, long* flavor) = 0;
};

class IEnumWbemClassObject : public IUnknown {
public:
	// Up to `count` rows; S_OK when all came, WBEM_S_FALSE when fewer (none at the end).
	virtual HRESULT Next(long timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) = 0;
};

class IWbemServices : public IUnknown {
public:
	// Runs "Select * from CLASS" in the language "WQL". WBEM_E_INVALID_QUERY_TYPE for
	// another language, WBEM_E_INVALID_QUERY for another form, WBEM_E_INVALID_CLASS for a
	// class the namespace does not have.
	virtual HRESULT ExecQuery(BSTR language, BSTR query, long flags, IWbemContext* context,
	                          IEnumWbemClassObject** enumerator) = 0;
};

class IWbemLocator : public IUnknown {
public:
	// WBEM_E_INVALID_NAMESPACE for any namespace but root\cimv2 (letter case ignored).
	virtual HRESULT ConnectServer(BSTR networkResource, BSTR user, BSTR password, BSTR locale,
	                              long securityFlags, BSTR authority, IWbemContext* context,
	                              IWbemServices** services) = 0;
};

// S_OK for the first initialisation on this thread, S_FALSE for a nested one.
HRESULT CoInitialize(void* reserved);
// Undoes one CoInitialize of this thread.
void CoUninitialize();
// S_OK the first time in the process, RPC_E_TOO_LATE afterwards; CO_E_NOTINITIALIZED
// when the thread has not initialised COM.
HRESULT CoInitializeSecurity(void* securityDescriptor, long authServiceCount, void* authServices,
                             void* reserved1, DWORD authnLevel, DWORD impLevel, void* authList,
                             DWORD capabilities, void* reserved3);
// The WMI locator; REGDB_E_CLASSNOTREG when WMI is not available (no provider installed).
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid,
                         void** object);
HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authnService, DWORD authzService,
                          OLECHAR* serverPrincipalName, DWORD authnLevel, DWORD impLevel,
                          void* authInfo, DWORD capabilities);

} // namespace platform
