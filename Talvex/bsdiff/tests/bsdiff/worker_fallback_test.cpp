// Making and applying a patch on worker threads, when the system refuses a
// thread or a map of memory: work whose thread cannot be had is done on the
// caller's thread with the same bytes as a result, and a map that fails ends
// the call with "Not enough memory" and nothing left behind, unless the work
// has another way (applying reads the patch in order).
#include "PatchFixture.h"

#include <Talvex/bsdiff/Patch.h>

#include <framework/core/testing/SysFaults.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace talvex;
using namespace patchtest;
using fw::testing::CountSysCalls;
using fw::testing::SysCall;
using fw::testing::SysFault;

namespace {

// While alive, no thread can be started.
class NoThreads {
public:
	NoThreads()
		: previous(fw::Sys().pthread_create)
	{
		fw::Sys().pthread_create = [](pthread_t*, void* (*)(void*), void*) {
			errno = EAGAIN;
			return -1;
		};
	}
	~NoThreads() { fw::Sys().pthread_create = previous; }

private:
	int (*previous)(pthread_t*, void* (*)(void*), void*);
};

// An old file and a new one that holds it with `inserted` new bytes in the
// middle. With 900 KB and more inserted, making the patch compresses a full
// block on a thread while the next one fills, and applying it decodes on
// threads (a patch of 256 KB and more); with an old file of 1 MB and more the
// suffixes are sorted on a thread, and a new file of 2 MB and more is scanned
// in chunks on threads.
struct ThreadedFiles {
	TempFolder dir;
	String oldData, newData, patch;
	FourCores cores; // threads even on one core

	ThreadedFiles(size_t oldSize, size_t inserted)
	{
		std::mt19937 rng(29);
		oldData = RandomBytes(rng, oldSize);
		newData = oldData.substr(0, oldSize / 2) + RandomBytes(rng, inserted) + oldData.substr(oldSize / 2);
		newData[oldSize / 4] ^= 1;
		WriteFile(dir / "old", oldData);
		WriteFile(dir / "new", newData);
		if(!MakeBinaryPatch(dir / "old", dir / "new", dir / "patch"))
			throw std::runtime_error(GetPatchError());
		patch = *ReadFile(dir / "patch");
	}

	struct Operation {
		const char* name;
		std::function<bool()> run;
		String expected;       // the target's content after a success
		bool everyMapIsNeeded; // no map has another way
	};
	std::vector<Operation> Operations()
	{
		return {
			{"make", [this] { return MakeBinaryPatch(dir / "old", dir / "new", dir / "target"); }, patch, true},
			{"apply", [this] { return ApplyBinaryPatch(dir / "old", dir / "target", dir / "patch"); }, newData, false},
		};
	}
};

TEST(WorkerFallback, WorkWhoseThreadCannotStartIsDoneHereWithTheSameBytes)
{
	ThreadedFiles files(1200000, 1000000); // threads at every place that starts them
	for(const auto& operation : files.Operations()) {
		SCOPED_TRACE(operation.name);
		const int starts = CountSysCalls([&] { operation.run(); }, SysCall::PthreadCreate);
		// Making starts the sort, a scan chunk and a block's compression at least.
		EXPECT_GE(starts, operation.everyMapIsNeeded ? 3 : 2) << "the files start threads";
		// n = 0: no thread at all; else the n-th start fails and later ones succeed.
		for(int n = 0; n <= starts; n++) {
			SCOPED_TRACE(n == 0 ? String("no thread starts") : "thread start " + std::to_string(n) + " fails");
			WriteFile(files.dir / "target", "an earlier file");
			bool ok;
			if(n == 0) {
				NoThreads none;
				ok = operation.run();
			}
			else {
				SysFault refused(SysCall::PthreadCreate, n);
				ok = operation.run();
				EXPECT_TRUE(refused.Fired());
			}
			EXPECT_TRUE(ok) << GetPatchError();
			EXPECT_TRUE(ReadFile(files.dir / "target") == operation.expected) << "other bytes than with threads";
			EXPECT_EQ(List(files.dir), (std::vector<String>{"new", "old", "patch", "target"}));
		}
	}
}

TEST(WorkerFallback, AFailingMapTellsNotEnoughMemoryAndLeavesNothingBehind)
{
	// Maps are made on threads for the blocks compressed and decoded. A small
	// old file keeps the scan short: every map is failed after it in turn.
	ThreadedFiles files(2000, 950000);
	for(const auto& operation : files.Operations()) {
		SCOPED_TRACE(operation.name);
		const int maps = CountSysCalls([&] { operation.run(); }, SysCall::Mmap);
		EXPECT_GT(maps, 0);
		for(int n = 1; n <= maps; n++) {
			SCOPED_TRACE("map " + std::to_string(n) + " fails");
			WriteFile(files.dir / "target", "an earlier file");
			bool ok;
			{
				SysFault refused(SysCall::Mmap, n);
				ok = operation.run();
			}
			if(ok && !operation.everyMapIsNeeded)
				EXPECT_TRUE(ReadFile(files.dir / "target") == operation.expected) << "wrong content";
			else {
				EXPECT_FALSE(ok);
				EXPECT_EQ(GetPatchError(), "Not enough memory");
				EXPECT_EQ(ReadFile(files.dir / "target"), "an earlier file");
			}
			EXPECT_EQ(List(files.dir), (std::vector<String>{"new", "old", "patch", "target"}));
		}
	}
}

} // namespace
