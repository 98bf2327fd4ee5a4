/*
 * Reads the kernel's DMI identity fields as text from the id folder, found through SystemFile
 * under the current system root.
 */
#include <platform/linux/Dmi.h>

#include <platform/SystemRoot.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace platform {

namespace {

const char dmiFolder[] = "/sys/class/dmi/id";

} // namespace

bool DmiAvailable()
{
	struct stat st;
	return stat(SystemFile(dmiFolder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<fw::String> ReadDmiField(const fw::String& name)
{
	// A name with a slash is refused, so no path below another folder is read.
	if(name.empty() || name.find('/') != fw::String::npos)
		return std::nullopt;
	std::ifstream in(SystemFile(fw::String(dmiFolder) + "/" + name), std::ios::binary);
	if(!in)
		return std::nullopt;
	fw::String text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	if(in.bad())
		return std::nullopt;
	// Only one trailing newline is dropped; other whitespace stays.
	if(!text.empty() && text.back() == '\n')
		text.pop_back();
	return text;
}

} // namespace platform
