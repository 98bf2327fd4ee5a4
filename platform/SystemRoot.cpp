/*
 * Redirects system paths under a test root. SystemFile prefixes the root held in a function-local
 * static, and ScopedSystemRoot sets that root for a scope and restores the earlier one. ReadMounts
 * reads the mount table through that prefix and keeps the source, mount point and type of each
 * entry.
 */
#include <platform/SystemRoot.h>

#include <framework/core/FileIo.h>

#include <sstream>

namespace platform {

namespace {

fw::String& Root()
{
	static fw::String root;
	return root;
}

// /proc/self/mounts writes blank, tab, newline and backslash as \ooo.
fw::String DecodeMountField(const fw::String& s)
{
	fw::String out;
	for(size_t i = 0; i < s.size(); i++) {
		if(s[i] == '\\' && i + 3 < s.size() &&
		   s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
		   s[i + 3] >= '0' && s[i + 3] <= '7') {
			// Example: "\040" gives 0*64 + 4*8 + 0 = 32, a blank. The first digit is limited to
			// 0-3 so that the value fits in a byte.
			out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
			i += 3;
		}
		else
			out += s[i];
	}
	return out;
}

} // namespace

fw::String SystemFile(const fw::String& path)
{
	return Root().empty() ? path : Root() + path;
}

void SetSystemRootForTesting(const fw::String& root)
{
	// "/" and any trailing slashes are stored as empty or removed, so "/tmp/r/" becomes "/tmp/r"
	// and SystemFile never produces "//proc".
	Root() = root == "/" ? fw::String() : root;
	while(!Root().empty() && Root().back() == '/')
		Root().pop_back();
}

const fw::String& SystemRoot()
{
	static const fw::String slash = "/";
	return Root().empty() ? slash : Root();
}

// SystemRoot gives "/" when no root is set, and the setter turns that back into empty on restore.
ScopedSystemRoot::ScopedSystemRoot(const fw::String& root) : previous(SystemRoot())
{
	SetSystemRootForTesting(root);
}

ScopedSystemRoot::~ScopedSystemRoot()
{
	SetSystemRootForTesting(previous);
}

std::vector<MountEntry> ReadMounts()
{
	std::vector<MountEntry> mounts;
	fw::String text;
	fw::LoadFile(SystemFile("/proc/self/mounts"), text);
	std::istringstream in(text);
	fw::String line;
	while(std::getline(in, line)) {
		std::istringstream fields(line);
		MountEntry e;
		// A line with fewer than three fields is skipped.
		if(fields >> e.source >> e.mountPoint >> e.type) {
			e.source = DecodeMountField(e.source);
			e.mountPoint = DecodeMountField(e.mountPoint);
			mounts.push_back(std::move(e));
		}
	}
	return mounts;
}

} // namespace platform
