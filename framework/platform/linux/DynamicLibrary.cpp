#include <framework/platform/DynamicLibrary.h>

#include <dlfcn.h>
#include <link.h>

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
	void* symbol = dlsym(library, name.c_str());
	// A handle's lookup also searches the libraries it depends on; only the library's
	// own exports count, as with GetProcAddress.
	link_map* own = nullptr;
	link_map* found = nullptr;
	Dl_info info;
	if(!symbol || dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 ||
	   !dladdr1(symbol, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) || found != own)
		return nullptr;
	return symbol;
}

bool FreeDynamicLibrary(LibraryHandle library)
{
	return library && dlclose(library) == 0;
}

} // namespace platform
