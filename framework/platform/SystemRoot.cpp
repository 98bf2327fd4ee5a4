/*
 * Maps absolute system paths under a test root held in one static string, where empty means the
 * real root.
 */
#include <framework/platform/SystemRoot.h>

namespace platform {

namespace {

fw::String& Root()
{
	static fw::String root;
	return root;
}

} // namespace

fw::String SystemFile(const fw::String& path)
{
	return Root().empty() ? path : Root() + path;
}

void SetSystemRootForTesting(const fw::String& root)
{
	// Stored without trailing slashes: "/tmp/t/" becomes "/tmp/t", so SystemFile("/sys") gives
	// "/tmp/t/sys".
	Root() = root == "/" ? fw::String() : root;
	while(!Root().empty() && Root().back() == '/')
		Root().pop_back();
}

const fw::String& SystemRoot()
{
	static const fw::String slash = "/";
	return Root().empty() ? slash : Root();
}

ScopedSystemRoot::ScopedSystemRoot(const fw::String& root) : previous(SystemRoot())
{
	SetSystemRootForTesting(root);
}

ScopedSystemRoot::~ScopedSystemRoot()
{
	SetSystemRootForTesting(previous);
}

} // namespace platform
