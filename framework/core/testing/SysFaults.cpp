/*
 * SysFault replaces every entry of the Sys() table with a wrapper. The wrapper asks Decide, under
 * one mutex, whether this is the n-th call of the chosen kind. It then calls the saved real
 * function, fails the call with the fault's errno, or halves a read or write. The counters live in
 * a file-static State that `active` points to while a SysFault exists. CountSysCalls runs with n =
 * 0 just to count, and ForEachFailingCall uses that count to fail each call in turn under each
 * fault.
 */
#include <framework/core/testing/SysFaults.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace fw::testing {

namespace {

struct State {
	SysCall kind = SysCall::Any;
	int n = 0;
	Fault fault = Fault::Eio;
	int calls = 0;
	bool fired = false;
	SysCall firedAt = SysCall::Any;
	// The table as it was before the wrappers went in; the wrappers call through it.
	SysCallTable saved{};
};

State* active = nullptr;

enum class Action {
	Pass,
	Fail,
	Shorten
};

// Worker threads make calls too: they are counted one at a time, as they come.
std::mutex counting;

Action Decide(SysCall kind)
{
	const std::lock_guard<std::mutex> lock(counting);
	State& s = *active;
	if(s.kind != SysCall::Any && s.kind != kind)
		return Action::Pass;
	// Only calls of the chosen kind are counted. With n = 0 the count, starting at 1, never
	// matches, so every call passes.
	if(++s.calls != s.n)
		return Action::Pass;
	if(s.fault == Fault::Short) {
		// A short count on any other kind of call passes, but it still uses up the n-th slot, so
		// nothing fires in that run.
		if(kind != SysCall::Read && kind != SysCall::Write)
			return Action::Pass;
		s.fired = true;
		s.firedAt = kind;
		return Action::Shorten;
	}
	s.fired = true;
	s.firedAt = kind;
	errno = s.fault == Fault::Eio ? EIO : s.fault == Fault::Enospc ? ENOSPC
	                                                               : EINTR;
	return Action::Fail;
}

// A read or write that moves half the bytes asked for (at least one).
template <class Buffer>
ssize_t Halved(ssize_t (*real)(int, Buffer, size_t), int fd, Buffer buffer, size_t size)
{
	// Sizes 0 and 1 are passed unchanged; size 7 becomes 3.
	return real(fd, buffer, size > 1 ? size / 2 : size);
}

template <SysCall K, auto Field>
struct Wrapper;

// Deduces the return type and parameter types from the member pointer, so Call has the exact
// signature of its table entry.
template <SysCall K, class R, class... A, R (*SysCallTable::*Field)(A...)>
struct Wrapper<K, Field> {
	static R Call(A... a)
	{
		auto real = active->saved.*Field;
		const Action action = Decide(K);
		if constexpr(K == SysCall::Read || K == SysCall::Write)
			if(action == Action::Shorten)
				return Halved(real, a...);
		if(action != Action::Fail)
			return real(a...);
		// errno is saved because the real close below may overwrite it.
		int err = errno;
		if constexpr(K == SysCall::Close || K == SysCall::Closedir)
			real(a...); // the descriptor is gone even when close reports an error
		errno = err;
		if constexpr(std::is_pointer_v<R>)
			return nullptr;
		else
			return R(-1);
	}
};

void Install(SysCallTable& table)
{
#define FW_SYS_CALL_WRAP(Kind, member, real, Result, Parameters) \
	table.member = &Wrapper<SysCall::Kind, &SysCallTable::member>::Call;
	// FW_SYS_CALLS expands once per table entry, giving each entry its own wrapper.
	FW_SYS_CALLS(FW_SYS_CALL_WRAP)
#undef FW_SYS_CALL_WRAP
}

State state;

} // namespace

const char* SysCallName(SysCall kind)
{
	static const char* const names[] = {
		"any",
#define FW_SYS_CALL_NAME(Kind, member, real, Result, Parameters) #member,
		FW_SYS_CALLS(FW_SYS_CALL_NAME)
#undef FW_SYS_CALL_NAME
	};
	// names[0] is "any", and the members follow in enum order, so int(kind) indexes the array
	// directly.
	return names[int(kind)];
}

const char* FaultName(Fault fault)
{
	static const char* const names[] = {"EIO", "ENOSPC", "EINTR", "short count"};
	return names[int(fault)];
}

SysFault::SysFault(SysCall kind, int n, Fault fault)
{
	// Throws before anything is changed, so the SysFault already in place keeps its table.
	if(active)
		throw std::logic_error("one SysFault at a time");
	state = State{kind, n, fault};
	// Two copies are kept: state.saved is for the wrappers, and the member saved is what the
	// destructor puts back.
	state.saved = Sys();
	saved = Sys();
	active = &state;
	Install(Sys());
}

SysFault::~SysFault()
{
	Sys() = saved;
	active = nullptr;
}

int SysFault::Calls() const { return state.calls; }
bool SysFault::Fired() const { return state.fired; }
SysCall SysFault::FiredAt() const { return state.firedAt; }

int CountSysCalls(const std::function<void()>& run, SysCall kind)
{
	SysFault counter(kind, 0);
	run();
	return counter.Calls();
}

} // namespace fw::testing

namespace fw::testing {

void ForEachFailingCall(const std::function<void()>& reset, const std::function<bool()>& run,
                        const std::function<void(bool ok, const String& what)>& check,
                        std::initializer_list<Fault> faults)
{
	// The count comes from one fault-free pass of reset plus run, and it includes reset's calls as
	// well.
	int calls = CountSysCalls([&] { reset(); run(); });
	for(Fault fault : faults)
		for(int n = 1; n <= calls; n++) {
			reset();
			bool ok;
			String what;
			{
				// The fault's scope closes before check runs, so check's own calls go to the real
				// table.
				SysFault injected(SysCall::Any, n, fault);
				ok = run();
				what = String(FaultName(fault)) + " at call " + std::to_string(n);
				if(injected.Fired())
					what += String(" (") + SysCallName(injected.FiredAt()) + ")";
			}
			check(ok, what);
		}
}

std::vector<String> TreeListing(const String& folder)
{
	namespace fs = std::filesystem;
	std::vector<String> paths;
	std::error_code ec;
	// The error_code forms stop the walk on an error instead of throwing.
	for(fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
		String rel = fs::relative(it->path(), folder, ec).string();
		// A symbolic link to a folder gets no trailing slash, since it is listed but not followed.
		if(it->is_directory(ec) && !it->is_symlink(ec))
			rel += "/";
		paths.push_back(rel);
	}
	// Sorting makes listings comparable whatever order the walk produced.
	std::sort(paths.begin(), paths.end());
	return paths;
}

} // namespace fw::testing
