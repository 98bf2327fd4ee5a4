/*
 * Drives named open/close pairs from a process-wide list; a handle stores the name it was opened
 * under, so it closes through that same entry.
 */
#include <Talvex/Talvex/HandlerRegistry.h>

using namespace fw;

namespace talvex {

namespace {

const HandlerEntry* FindEntry(const String& name)
{
	for(const HandlerEntry& e : HandlerRegistry())
		if(e.name == name)
			return &e;
	return nullptr;
}

} // namespace

std::vector<HandlerEntry>& HandlerRegistry()
{
	static std::vector<HandlerEntry> list;
	return list;
}

RegisteredHandle::~RegisteredHandle()
{
	Close();
}

bool RegisteredHandle::Open(const char* wanted)
{
	Close();
	if(!wanted)
		return false;
	bool exact = true;
	const HandlerEntry* entry = FindEntry(wanted);
	if(!entry) {
		exact = false;
		entry = FindEntry(String());
	}
	if(!entry)
		return false;
	// A copy, so that an open function which changes the list cannot pull it from under us.
	std::function<int()> open = entry->open;
	// When opened through the default entry, the stored name is "", so Close looks up the default
	// entry as well.
	name = exact ? String(wanted) : String();
	handle = open ? open() : 0;
	return exact;
}

void RegisteredHandle::Close()
{
	if(handle == 0)
		return;
	const HandlerEntry* entry = FindEntry(name);
	if(!entry)
		entry = FindEntry(String());
	if(!entry)
		return;
	std::function<void(int)> close = entry->close;
	int h = handle;
	// Cleared before the call, so a close function that re-enters Close sees 0 and returns at
	// once.
	handle = 0;
	if(close)
		close(h);
}

} // namespace talvex
