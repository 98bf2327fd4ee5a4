#include <framework/core/testing/SysFaults.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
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
	SysCallTable saved{};
};

State* active = nullptr;

enum class Action {
	Pass,
	Fail,
	Shorten
};

Action Decide(SysCall kind)
{
	State& s = *active;
	if(s.kind != SysCall::Any && s.kind != kind)
		return Action::Pass;
	if(++s.calls != s.n)
		return Action::Pass;
	if(s.fault == Fault::Short) {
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

template <SysCall K, auto Field>
struct Wrapper;

template <SysCall K, class R, class... A, R (*SysCallTable::*Field)(A...)>
struct Wrapper<K, Field> {
	static R Call(A... a)
	{
		auto real = active->saved.*Field;
		if(Decide(K) != Action::Fail)
			return real(a...);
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

template <SysCall K, class Buffer, ssize_t (*SysCallTable::*Field)(int, Buffer, size_t)>
ssize_t Transfer(int fd, Buffer buffer, size_t size)
{
	auto real = active->saved.*Field;
	switch(Decide(K)) {
	case Action::Fail: return -1;
	case Action::Shorten: return real(fd, buffer, size > 1 ? size / 2 : size);
	default: return real(fd, buffer, size);
	}
}

#define TALVEX_WRAP(kind, field) table.field = &Wrapper<SysCall::kind, &SysCallTable::field>::Call

void Install(SysCallTable& table)
{
	TALVEX_WRAP(Openat, openat);
	TALVEX_WRAP(Openat2, openat2);
	table.read = &Transfer<SysCall::Read, void*, &SysCallTable::read>;
	table.write = &Transfer<SysCall::Write, const void*, &SysCallTable::write>;
	TALVEX_WRAP(Close, close);
	TALVEX_WRAP(Fsync, fsync);
	TALVEX_WRAP(Fstat, fstat);
	TALVEX_WRAP(Fstatat, fstatat);
	TALVEX_WRAP(Lseek, lseek);
	TALVEX_WRAP(Ftruncate, ftruncate);
	TALVEX_WRAP(Fchmod, fchmod);
	TALVEX_WRAP(Fchmodat, fchmodat);
	TALVEX_WRAP(Fchown, fchown);
	TALVEX_WRAP(Futimens, futimens);
	TALVEX_WRAP(Fcntl, fcntl);
	TALVEX_WRAP(Dup, dup);
	TALVEX_WRAP(Renameat, renameat);
	TALVEX_WRAP(Renameat2, renameat2);
	TALVEX_WRAP(Linkat, linkat);
	TALVEX_WRAP(Unlinkat, unlinkat);
	TALVEX_WRAP(Mkdirat, mkdirat);
	TALVEX_WRAP(Readlinkat, readlinkat);
	TALVEX_WRAP(Faccessat, faccessat);
	TALVEX_WRAP(Fdopendir, fdopendir);
	TALVEX_WRAP(Readdir, readdir);
	TALVEX_WRAP(Closedir, closedir);
	TALVEX_WRAP(Getcwd, getcwd);
	TALVEX_WRAP(Realpath, realpath);
	TALVEX_WRAP(Symlinkat, symlinkat);
}

#undef TALVEX_WRAP

State state;

} // namespace

const char* SysCallName(SysCall kind)
{
	static const char* const names[] = {
		"any",
		"openat",
		"openat2",
		"read",
		"write",
		"close",
		"fsync",
		"fstat",
		"fstatat",
		"lseek",
		"ftruncate",
		"fchmod",
		"fchmodat",
		"fchown",
		"futimens",
		"fcntl",
		"dup",
		"renameat",
		"renameat2",
		"linkat",
		"unlinkat",
		"mkdirat",
		"readlinkat",
		"faccessat",
		"fdopendir",
		"readdir",
		"closedir",
		"getcwd",
		"realpath",
		"symlinkat",
	};
	return names[int(kind)];
}

const char* FaultName(Fault fault)
{
	static const char* const names[] = {"EIO", "ENOSPC", "EINTR", "short count"};
	return names[int(fault)];
}

SysFault::SysFault(SysCall kind, int n, Fault fault)
{
	if(active)
		throw std::logic_error("one SysFault at a time");
	state = State{kind, n, fault};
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
	int calls = CountSysCalls([&] { reset(); run(); });
	for(Fault fault : faults)
		for(int n = 1; n <= calls; n++) {
			reset();
			bool ok;
			String what;
			{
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
	for(fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
		String rel = fs::relative(it->path(), folder, ec).string();
		if(it->is_directory(ec) && !it->is_symlink(ec))
			rel += "/";
		paths.push_back(rel);
	}
	std::sort(paths.begin(), paths.end());
	return paths;
}

} // namespace fw::testing
