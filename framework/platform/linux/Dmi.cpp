/*
 * Reads the kernel's DMI identity files under the system root, so tests can supply their own
 * folder.
 */
#include <framework/platform/linux/Dmi.h>

#include <framework/platform/SystemRoot.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>

namespace platform {

namespace {

const char dmiFolder[] = "/sys/class/dmi/id";

} // namespace

bool DmiAvailable()
{
	return fw::DirectoryExists(SystemFile(dmiFolder));
}

std::optional<fw::String> ReadDmiField(const fw::String& name)
{
	// A slash would reach files outside the DMI folder, so such names are refused.
	if(name.empty() || name.find('/') != fw::String::npos)
		return std::nullopt;
	fw::String text;
	if(!fw::LoadFile(SystemFile(fw::String(dmiFolder) + "/" + name), text))
		return std::nullopt;
	if(!text.empty() && text.back() == '\n')
		text.pop_back();
	return text;
}

} // namespace platform
