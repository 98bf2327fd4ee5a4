#include <Talvex/Talvex/Dl.h>

#include <platform/DynamicLibrary.h>

#include <exception>
#include <stdexcept>

using namespace fw;

namespace talvex {

namespace {

// until framework/core has Exc and t_
struct Exc : std::runtime_error {
	using std::runtime_error::runtime_error;
};
String t_(const char* text) { return text; }

} // namespace

Dl::~Dl() noexcept(false)
{
	if(!handle || platform::FreeDynamicLibrary(handle))
		return;
	// A second exception during unwinding would end the process.
	if(std::uncaught_exceptions() == 0)
		throw Exc(t_("Dl cannot be released"));
}

bool Dl::Load(const String& name)
{
	if(handle) {
		if(!platform::FreeDynamicLibrary(handle))
			return false;
		handle = nullptr;
	}
	handle = platform::LoadDynamicLibrary(name);
	return handle != nullptr;
}

void* Dl::GetFunction(const String& name) const
{
	return handle ? platform::DynamicLibraryFunction(handle, name) : nullptr;
}

} // namespace talvex
