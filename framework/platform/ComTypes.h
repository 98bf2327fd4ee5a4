/*
 * Defines result codes as 32-bit patterns reinterpreted as signed, so every code with the top bit
 * set is negative and counts as a failure. IUnknown keeps a plain reference count that starts at
 * one and deletes the object when Release brings it to zero.
 */
#pragma once
// The basic COM types: result codes, GUIDs and the reference-counted object base.
#include <cstdint>

namespace platform {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;

// A code such as 0x80004002 converts to a negative int32, which is what FAILED tests for.
constexpr HRESULT MakeHResult(std::uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0);
constexpr HRESULT RPC_E_TOO_LATE = MakeHResult(0x80010119);

// S_FALSE (1) still counts as success.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
	std::uint32_t data1;
	std::uint16_t data2;
	std::uint16_t data3;
	std::uint8_t data4[8];

	friend bool operator==(const GUID&, const GUID&) = default;
};
using CLSID = GUID;
using IID = GUID;

// Base of the COM objects: starts with one reference; the last Release deletes it.
class IUnknown {
public:
	ULONG AddRef() { return ++references; }
	ULONG Release()
	{
		// The count is copied before delete, so the return does not read the freed object.
		ULONG left = --references;
		if(left == 0)
			delete this;
		return left;
	}

	IUnknown(const IUnknown&) = delete;
	IUnknown& operator=(const IUnknown&) = delete;

protected:
	// Only derived classes construct it, and the virtual destructor makes Release's delete run the
	// derived class's destructor.
	IUnknown() = default;
	virtual ~IUnknown() = default;

private:
	// Starts at one for the creator: a new object needs exactly one Release and no AddRef.
	ULONG references = 1;
};

} // namespace platform
