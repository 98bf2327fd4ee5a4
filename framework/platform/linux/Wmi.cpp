// WMI here: COM's initialisation and security counted as Windows counts them, and the
// namespace root\cimv2 answered from the WMI provider (by default DMI).
#include <framework/platform/Wmi.h>

#include <framework/core/Text.h>
#include <framework/core/Utf.h>
#include <framework/platform/WmiProvider.h>

#include <atomic>

namespace platform {

// These are the only class and interface identifiers CoCreateInstance accepts; any other class
// gives REGDB_E_CLASSNOTREG, and any other interface gives E_NOINTERFACE.
const CLSID CLSID_WbemAdministrativeLocator = {0xcb8555cc, 0x9128, 0x11d1, {0xad, 0x9b, 0x00, 0xc0, 0x4f, 0xd8, 0xfd, 0xff}};
const IID IID_IWbemLocator = {0xdc12a687, 0x737f, 0x11cf, {0x88, 0x4d, 0x00, 0xaa, 0x00, 0x4b, 0x2e, 0x24}};

namespace {

// Counted per thread: the first CoInitialize on a thread gives S_OK, each further one gives
// S_FALSE, and CoUninitialize never takes the count below zero.
thread_local int comInitCount = 0;
// Shared by all threads: the exchange lets exactly one CoInitializeSecurity call succeed, and
// every later call gets RPC_E_TOO_LATE.
std::atomic<bool> securitySet{false};

// WMI names (namespaces, classes, properties) compare without regard to ASCII case.
bool SameName(std::u16string_view a, std::u16string_view b)
{
	// Lengths in UTF-16 units are compared first; only names of equal length are converted to
	// UTF-8 for the ASCII case-insensitive comparison.
	return a.size() == b.size() && fw::EqualsAsciiNoCase(fw::ToUtf8(fw::WString(a)), fw::ToUtf8(fw::WString(b)));
}

std::u16string_view View(const char16_t* s)
{
	return s ? std::u16string_view(s) : std::u16string_view();
}

bool IsBlank(char16_t c)
{
	// Space, plus the control characters from tab through carriage return.
	return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Reads a keyword of the query and the blanks after it; `needBlank` asks for at least one.
bool Keyword(std::u16string_view& q, std::u16string_view word, bool needBlank)
{
	if(q.size() < word.size() || !SameName(q.substr(0, word.size()), word))
		return false;
	q.remove_prefix(word.size());
	size_t blanks = 0;
	while(blanks < q.size() && IsBlank(q[blanks]))
		blanks++;
	// For example "select*from X" fails here, because "select" must be followed by a blank, while
	// "*" needs none, so "select *from X" is accepted.
	if(needBlank && blanks == 0)
		return false;
	q.remove_prefix(blanks);
	return true;
}

// The class of "Select * from CLASS"; empty when the query has another form.
fw::WString QueriedClass(std::u16string_view q)
{
	while(!q.empty() && IsBlank(q.front()))
		q.remove_prefix(1);
	while(!q.empty() && IsBlank(q.back()))
		q.remove_suffix(1);
	// "Select * From X " is trimmed and yields the class "X"; a WHERE clause or any other
	// character after the class name fails the check below and gives an empty result.
	if(!Keyword(q, u"select", true) || !Keyword(q, u"*", false) || !Keyword(q, u"from", true))
		return {};
	for(char16_t c : q)
		if(!(c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
			return {};
	return fw::WString(q);
}

// Holds one row by value; each Get searches its properties in order for the requested name.
class Row : public IWbemClassObject {
public:
	explicit Row(WmiRow row) : row(std::move(row)) {}
	HRESULT Get(LPCWSTR name, long flags, VARIANT* value, CIMTYPE* type, long* flavor) override;

private:
	WmiRow row;
};

class RowEnumerator : public IEnumWbemClassObject {
public:
	explicit RowEnumerator(std::vector<WmiRow> rows) : rows(std::move(rows)) {}
	HRESULT Next(long timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) override;

private:
	std::vector<WmiRow> rows;
	size_t next = 0;
};

class Services : public IWbemServices {
public:
	explicit Services(WmiProvider provider) : provider(std::move(provider)) {}
	HRESULT ExecQuery(BSTR language, BSTR query, long flags, IWbemContext* context,
	                  IEnumWbemClassObject** enumerator) override;

private:
	WmiProvider provider;
};

class Locator : public IWbemLocator {
public:
	explicit Locator(WmiProvider provider) : provider(std::move(provider)) {}
	HRESULT ConnectServer(BSTR networkResource, BSTR user, BSTR password, BSTR locale,
	                      long securityFlags, BSTR authority, IWbemContext* context,
	                      IWbemServices** services) override;

private:
	WmiProvider provider;
};

} // namespace

HRESULT CoInitialize(void*)
{
	return comInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
	if(comInitCount > 0)
		comInitCount--;
}

HRESULT CoInitializeSecurity(void*, long, void*, void*, DWORD, DWORD, void*, DWORD, void*)
{
	// Security can only be set after CoInitialize on the calling thread, and a call that fails
	// here leaves securitySet untouched.
	if(comInitCount == 0)
		return CO_E_NOTINITIALIZED;
	return securitySet.exchange(true) ? RPC_E_TOO_LATE : S_OK;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD, const IID& iid, void** object)
{
	if(!object)
		return E_POINTER;
	*object = nullptr;
	if(comInitCount == 0)
		return CO_E_NOTINITIALIZED;
	// With no WMI provider, the locator class counts as unregistered.
	if(clsid != CLSID_WbemAdministrativeLocator || !CurrentWmiProvider())
		return REGDB_E_CLASSNOTREG;
	if(outer)
		return E_INVALIDARG; // the locator cannot be aggregated
	if(iid != IID_IWbemLocator)
		return E_NOINTERFACE;
	*object = static_cast<IWbemLocator*>(new Locator(CurrentWmiProvider()));
	return S_OK;
}

HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD, DWORD, OLECHAR*, DWORD, DWORD, void*, DWORD)
{
	// Only checks that a proxy was given; no settings are kept.
	return proxy ? S_OK : E_INVALIDARG;
}

HRESULT Locator::ConnectServer(BSTR networkResource, BSTR, BSTR, BSTR, long, BSTR, IWbemContext*,
                               IWbemServices** services)
{
	if(!services || !networkResource)
		return WBEM_E_INVALID_PARAMETER;
	*services = nullptr;
	// Only root\cimv2 is served, in any ASCII case; the user, password and other arguments are
	// ignored.
	if(!SameName(View(networkResource), u"root\\cimv2"))
		return WBEM_E_INVALID_NAMESPACE;
	*services = new Services(provider);
	return S_OK;
}

HRESULT Services::ExecQuery(BSTR language, BSTR query, long, IWbemContext*, IEnumWbemClassObject** enumerator)
{
	if(!enumerator || !language || !query)
		return WBEM_E_INVALID_PARAMETER;
	*enumerator = nullptr;
	if(!SameName(View(language), u"WQL"))
		return WBEM_E_INVALID_QUERY_TYPE;
	fw::WString className = QueriedClass(View(query));
	if(className.empty())
		return WBEM_E_INVALID_QUERY;
	// The first class whose name matches wins; its rows are moved into the enumerator, which owns
	// them from then on.
	for(WmiClass& c : provider())
		if(SameName(fw::ToUtf16(c.name), className)) {
			*enumerator = new RowEnumerator(std::move(c.rows));
			return S_OK;
		}
	return WBEM_E_INVALID_CLASS;
}

HRESULT RowEnumerator::Next(long, ULONG count, IWbemClassObject** objects, ULONG* returned)
{
	if(!objects || !returned || count == 0)
		return WBEM_E_INVALID_PARAMETER;
	ULONG n = 0;
	// With 3 rows and a count of 2, the first call gives 2 objects and S_OK, the second gives 1
	// and WBEM_S_FALSE, and any later one gives 0 and WBEM_S_FALSE; the timeout is ignored.
	for(; n < count && next < rows.size(); n++)
		objects[n] = new Row(rows[next++]);
	*returned = n;
	return n == count ? S_OK : WBEM_S_FALSE;
}

HRESULT Row::Get(LPCWSTR name, long, VARIANT* value, CIMTYPE* type, long* flavor)
{
	if(!name || !value)
		return WBEM_E_INVALID_PARAMETER;
	for(const WmiProperty& p : row)
		if(SameName(fw::ToUtf16(p.name), View(name))) {
			VariantInit(value);
			// A property without text comes back as VT_NULL but is still typed CIM_STRING.
			if(p.text) {
				const fw::WString text = fw::ToUtf16(*p.text);
				// The explicit length keeps any embedded null characters of the text.
				value->bstrVal = SysAllocStringLen(text.data(), unsigned(text.size()));
				if(!value->bstrVal)
					return E_OUTOFMEMORY;
				value->vt = VT_BSTR;
			}
			else
				value->vt = VT_NULL;
			if(type)
				*type = CIM_STRING;
			if(flavor)
				*flavor = 0;
			return S_OK;
		}
	// An unknown name leaves the value untouched and gives WBEM_E_NOT_FOUND.
	return WBEM_E_NOT_FOUND;
}

} // namespace platform
