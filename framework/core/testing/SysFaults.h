#pragma once
// Fault injection at framework/core's system-call table, for tests of any layer.
//
//   int calls = fw::testing::CountSysCalls([&] { SaveFile(path, "new"); });
//   for(int n = 1; n <= calls; n++) {
//       fw::testing::SysFault fault(fw::testing::SysCall::Any, n, fw::testing::Fault::Eio);
//       bool ok = SaveFile(path, "new");
//       ... the old content or the new one, and no temporary left ...
//   }
#include <framework/core/String.h>
#include <framework/core/SysCalls.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace fw::testing {

// The entries of SysCallTable; Any stands for all of them.
enum class SysCall {
	Any,
#define FW_SYS_CALL_KIND(Kind, member, real, Result, Parameters) Kind,
	FW_SYS_CALLS(FW_SYS_CALL_KIND)
#undef FW_SYS_CALL_KIND
};
const char* SysCallName(SysCall kind);

enum class Fault {
	Eio,    // the call fails with EIO
	Enospc, // the call fails with ENOSPC
	Eintr,  // the call fails with EINTR (as if a signal came)
	Short,  // a read or write moves half the bytes asked for (at least one); others pass
};
const char* FaultName(Fault fault);

// While it lives, counts the calls made through Sys() and makes the n-th call of
// `kind` (counted from 1) fail with `fault`; n = 0 fails none. A failed close or
// closedir still releases the descriptor, as Linux does; any other failed call has
// not happened (a failed munmap leaves the pages mapped). Calls from other threads
// are counted too, in the order they come. One at a time; the table is put back when
// it goes.
class SysFault {
public:
	explicit SysFault(SysCall kind = SysCall::Any, int n = 0, Fault fault = Fault::Eio);
	~SysFault();
	SysFault(const SysFault&) = delete;
	SysFault& operator=(const SysFault&) = delete;

	int Calls() const;       // calls of `kind` so far
	bool Fired() const;      // the n-th call came and was failed (or shortened)
	SysCall FiredAt() const; // which kind of call that was

private:
	SysCallTable saved;
};

// The number of calls of `kind` that `run` makes.
int CountSysCalls(const std::function<void()>& run, SysCall kind = SysCall::Any);

// The fault loop: for each fault, for each n from 1 to the number of calls that one
// `reset` + `run` makes, calls `reset` (fault-free: it puts back the starting state),
// then `run` with its n-th system call failing, then `check` with what `run` returned
// and a description of the failed call ("EIO at call 7 (write)") for the test's trace.
void ForEachFailingCall(const std::function<void()>& reset, const std::function<bool()>& run,
                        const std::function<void(bool ok, const String& what)>& check,
                        std::initializer_list<Fault> faults = {Fault::Eio, Fault::Enospc, Fault::Eintr,
                                                               Fault::Short});

// Every path below `folder`, relative to it, sorted, folders with a trailing "/"; links
// are listed, not followed. For checking that nothing was left behind or lost.
std::vector<String> TreeListing(const String& folder);

} // namespace fw::testing
