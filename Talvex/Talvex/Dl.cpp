/*
 * Wraps the platform loader calls around a single handle, which Load replaces, GetFunction reads
 * and the destructor releases.
 */
#include <Talvex/Talvex/Dl.h>

#include <framework/core/Exc.h>
#include <framework/core/Translate.h>
#include <framework/platform/DynamicLibrary.h>

#include <exception>

using namespace fw;

namespace talvex {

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
		// Cleared only after a successful release, so a failed one leaves the old library held.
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
