/*
 * Wraps dlopen, dlsym and dlclose, returning null or false for an empty name or a null handle
 * instead of calling through.
 */
#include <platform/DynamicLibrary.h>

#include <dlfcn.h>

namespace platform {

LibraryHandle LoadDynamicLibrary(const fw::String& name)
{
	if(name.empty())
		return nullptr;
	return dlopen(name.c_str(), RTLD_NOW);
}

void* DynamicLibraryFunction(LibraryHandle library, const fw::String& name)
{
	if(!library)
		return nullptr;
	return dlsym(library, name.c_str());
}

bool FreeDynamicLibrary(LibraryHandle library)
{
	return library && dlclose(library) == 0;
}

} // namespace platform
