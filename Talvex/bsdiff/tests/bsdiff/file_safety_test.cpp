// What making and applying a patch do to the files around them: a file the
// caller may not write is left alone, a replaced file keeps its protection, and
// a failing system call at any point leaves the target as it was and nothing
// behind.
#include "PatchFixture.h"

#include <Talvex/bsdiff/Patch.h>

#include <framework/core/testing/OtherUser.h>
#include <framework/core/testing/SysFaults.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace talvex;
using namespace patchtest;
using fw::testing::otherGid;
using fw::testing::otherUid;

namespace {

// Runs `body` as a user without special rights: as another user when the suite
// runs as root (who may write any file), else as this one.
bool AsOrdinaryUser(TempFolder& dir, const std::function<bool()>& body)
{
	if(!fw::testing::CanRunAsOtherUser())
		return body();
	chmod(dir.Path().c_str(), 0777); // the folder stays writable for that user
	return fw::testing::RunAsOtherUser(body);
}

TEST(PatchTargets, AFileTheCallerMayNotWriteIsNotChanged)
{
	const bool root = fw::testing::CanRunAsOtherUser();
	const struct {
		const char* why;
		bool make; // else apply
		mode_t mode;
		bool ownedByCaller; // else by another user (root, when the test switches users)
	} rows[] = {
		{"apply onto a read-only file", false, 0444, true},
		{"apply onto another user's file", false, 0644, false},
		{"make onto a read-only patch file", true, 0444, true},
		{"make onto another user's patch file", true, 0644, false},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.why);
		if(!row.ownedByCaller && !root)
			continue; // there is no other user to own the file
		TempFolder dir;
		WriteFile(dir / "old", "old content");
		WriteFile(dir / "new", "new content");
		ASSERT_TRUE(MakeBinaryPatch(dir / "old", dir / "new", dir / "patch")) << GetPatchError();
		WriteFile(dir / "target", "kept");
		chmod((dir / "target").c_str(), row.mode);
		for(const char* name : {"old", "new", "patch"})
			chmod((dir / name).c_str(), 0644);
		if(root && row.ownedByCaller) {
			ASSERT_EQ(chown((dir / "target").c_str(), otherUid, otherGid), 0);
		}
		const auto before = List(dir);
		const String expected = (row.make ? "Error opening " : "Impossible to open ") + (dir / "target");
		EXPECT_TRUE(AsOrdinaryUser(dir, [&] {
			const bool done = row.make ? MakeBinaryPatch(dir / "old", dir / "new", dir / "target")
			                           : ApplyBinaryPatch(dir / "old", dir / "target", dir / "patch");
			return !done && GetPatchError() == expected;
		})) << "refused with "
			<< expected;
		EXPECT_EQ(ReadFile(dir / "target"), "kept");
		struct stat st;
		ASSERT_EQ(stat((dir / "target").c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, row.mode);
		EXPECT_EQ(List(dir), before) << "nothing left behind";
	}
}

TEST(PatchTargets, AReplacedFileKeepsItsModeOwnerAndGroup)
{
	if(!fw::testing::CanRunAsOtherUser())
		GTEST_SKIP() << "only root may give a file to another user";
	for(const bool make : {false, true}) {
		SCOPED_TRACE(make ? "make" : "apply");
		TempFolder dir;
		WriteFile(dir / "old", "old content");
		WriteFile(dir / "new", "new content");
		ASSERT_TRUE(MakeBinaryPatch(dir / "old", dir / "new", dir / "patch")) << GetPatchError();
		WriteFile(dir / "target", "replaced");
		ASSERT_EQ(chown((dir / "target").c_str(), otherUid, otherGid), 0);
		chmod((dir / "target").c_str(), 0640);
		ASSERT_TRUE(make ? MakeBinaryPatch(dir / "old", dir / "new", dir / "target")
		                 : ApplyBinaryPatch(dir / "old", dir / "target", dir / "patch"))
			<< GetPatchError();
		EXPECT_EQ(ReadFile(dir / "target"), make ? ReadFile(dir / "patch") : ReadFile(dir / "new"));
		struct stat st;
		ASSERT_EQ(stat((dir / "target").c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, 0640u);
		EXPECT_EQ(st.st_uid, otherUid);
		EXPECT_EQ(st.st_gid, otherGid);
	}
}

// Whether the failed call that `what` describes was one of `calls`.
bool FailedAt(const String& what, std::initializer_list<const char*> calls)
{
	for(const char* call : calls)
		if(what.ends_with(String(" (") + call + ")"))
			return true;
	return false;
}

// Each system call of a make or an apply fails in turn, with each kind of fault.
// A call that fails says why and leaves the earlier file whole; one that succeeds
// wrote the right bytes; neither leaves a temporary file. A map that fails is
// told as a lack of memory; a hint, a release of memory or the count of cores
// that fails changes nothing.
TEST(PatchTargets, EveryFailingSystemCallLeavesTheTargetWholeAndNothingBehind)
{
	std::mt19937 rng(41);
	const String oldData = RandomBytes(rng, 20000, 8);
	const String newData = oldData.substr(0, 9000) + RandomBytes(rng, 300, 8) + oldData.substr(9500);
	TempFolder source;
	WriteFile(source / "old", oldData);
	WriteFile(source / "new", newData);
	ASSERT_TRUE(MakeBinaryPatch(source / "old", source / "new", source / "patch")) << GetPatchError();
	const String patch = *ReadFile(source / "patch");

	for(const bool make : {true, false}) {
		SCOPED_TRACE(make ? "make" : "apply");
		TempFolder dir;
		const String target = dir / "target", earlier = "an earlier file";
		auto reset = [&] {
			WriteFile(dir / "old", oldData);
			WriteFile(dir / "new", newData);
			WriteFile(dir / "patch", patch);
			WriteFile(target, earlier);
		};
		reset();
		const auto listing = fw::testing::TreeListing(dir.Path());
		fw::testing::ForEachFailingCall(
			reset,
			[&] {
				return make ? MakeBinaryPatch(dir / "old", dir / "new", target)
			                : ApplyBinaryPatch(dir / "old", target, dir / "patch");
			},
			[&](bool ok, const String& what) {
				SCOPED_TRACE(what);
				EXPECT_EQ(fw::testing::TreeListing(dir.Path()), listing);
				if(ok)
					EXPECT_TRUE(ReadFile(target) == (make ? patch : newData)) << "wrong content";
				else {
					EXPECT_FALSE(GetPatchError().empty());
					EXPECT_EQ(ReadFile(target), earlier);
				}
				if(!ok && FailedAt(what, {"mmap"})) {
					EXPECT_EQ(GetPatchError(), "Not enough memory");
				}
				if(FailedAt(what, {"munmap", "madvise", "sync_file_range", "sched_getaffinity"})) {
					EXPECT_TRUE(ok) << GetPatchError();
				}
			});
	}
}

} // namespace
