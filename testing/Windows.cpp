/*
 * Asks xdotool, bounded at 20 seconds per call, for the visible windows with an exact name, and
 * polls that list to wait for a window to appear or vanish.
 */
#include <testing/Windows.h>

#include <testing/Process.h>
#include <testing/Wait.h>

#include <algorithm>
#include <sstream>

namespace fw::testing {

std::vector<String> VisibleWindows(const String& name, bool* answered, const std::vector<String>& environment)
{
	std::vector<String> command;
	// Given an environment, the command runs through env so that those variables reach xdotool.
	if(!environment.empty()) {
		command.push_back("env");
		command.insert(command.end(), environment.begin(), environment.end());
	}
	command.insert(command.end(), {"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"});
	CommandResult r = RunCommand(command, 20000);
	// Any real exit, even a nonzero one, counts as an answer.
	if(answered)
		*answered = !r.timedOut && r.exitCode >= 0;
	std::vector<String> ids;
	std::istringstream in(r.out);
	for(String id; in >> id;)
		ids.push_back(id);
	return ids;
}

String WaitForWindow(const String& name, const String& previous, int timeoutMs)
{
	String found;
	auto appeared = [&] {
		std::vector<String> ids = VisibleWindows(name);
		// Several matches, or only the previous window, mean the new window has not appeared yet.
		if(ids.size() != 1 || ids[0] == previous)
			return false;
		found = ids[0];
		return true;
	};
	return WaitUntil(appeared, timeoutMs) ? found : String();
}

bool WaitUntilWindowGone(const String& name, const String& id, int timeoutMs)
{
	auto gone = [&] {
		bool answered = false;
		std::vector<String> ids = VisibleWindows(name, &answered);
		// An unanswered query never counts as the window being gone.
		return answered && std::find(ids.begin(), ids.end(), id) == ids.end();
	};
	return WaitUntil(gone, timeoutMs);
}

} // namespace fw::testing
