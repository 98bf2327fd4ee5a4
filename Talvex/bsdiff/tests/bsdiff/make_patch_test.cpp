/*
 * Tests MakeBinaryPatch through the files it reads and writes. MakeAndParse writes old and new
 * into a temporary folder, makes the patch and splits it with ParsePatch into its triples, diff
 * and extra blocks, which the first tests compare with expected values and sizes. Later tests
 * check the exact error text for each bad path, that replacing an existing patch keeps its mode,
 * that a write stopped by a file size limit keeps the earlier patch, and that neither failure nor
 * success leaves a stray file in the folder.
 */
#include "PatchFixture.h"

#include <Talvex/bsdiff/Patch.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace talvex;
using namespace patchtest;

namespace {

// Returns nullopt after recording a test failure when making fails; when `raw` is given and the
// patch could be read, it also receives the patch's bytes before they are parsed.
std::optional<PatchParts> MakeAndParse(TempFolder& dir, const String& oldData, const String& newData, String* raw = nullptr)
{
	WriteFile(dir / "old", oldData);
	WriteFile(dir / "new", newData);
	if(!MakeBinaryPatch(dir / "old", dir / "new", dir / "patch")) {
		ADD_FAILURE() << GetPatchError();
		return std::nullopt;
	}
	auto patch = ReadFile(dir / "patch");
	if(raw && patch)
		*raw = *patch;
	return patch ? ParsePatch(*patch) : std::nullopt;
}

TEST(MakeBinaryPatch, WritesTheExpectedBlocks)
{
	// In bsdiff's control triples of diff length, extra length and seek, identical files give one
	// triple that diffs all 11 bytes, adds nothing and seeks back 11. The diff bytes are all zero
	// because old and new agree. An empty new file gives no triples at all.
	const struct {
		const char* name;
		String oldData, newData;
		std::vector<Triple> triples;
		String diff, extra;
	} rows[] = {
		{"identical", "hello world", "hello world", {{11, 0, -11}}, String(11, '\0'), ""},
		{"empty old", "", "hello world", {{0, 11, 0}}, "", "hello world"},
		{"empty new", "hello world", "", {}, "", ""},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		TempFolder dir;
		auto parts = MakeAndParse(dir, row.oldData, row.newData);
		ASSERT_TRUE(parts);
		EXPECT_EQ(parts->newSize, static_cast<int>(row.newData.size()));
		EXPECT_EQ(parts->triples, row.triples);
		EXPECT_EQ(parts->diff, row.diff);
		EXPECT_EQ(parts->extra, row.extra);
	}
}

TEST(MakeBinaryPatch, EmptyNewFileIsHeaderAndThreeEmptyStreams)
{
	TempFolder dir;
	String raw;
	auto parts = MakeAndParse(dir, "hello world", "", &raw);
	ASSERT_TRUE(parts);
	// The sizes add up as 32 + 14 + 14 + 14 = 74: the 32-byte header, then control, diff and extra
	// streams. Each stream is empty yet still takes 14 bytes.
	EXPECT_EQ(raw.size(), 74u);
	EXPECT_EQ(parts->controlLength, 14);
	EXPECT_EQ(parts->diffLength, 14);
	EXPECT_EQ(raw.substr(0, 32), Header(14, 14, 0));
}

TEST(MakeBinaryPatch, RefusesBadArgumentsAndLeavesThePatchPathAlone)
{
	TempFolder dir;
	WriteFile(dir / "old", "old data");
	WriteFile(dir / "new", "new data");
	WriteFile(dir / "kept", "an earlier patch");
	mkdir((dir / "folder").c_str(), 0755);
	ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0); // no writer: opening it must not wait
	const String missing = dir / "missing";
	const struct {
		const char* why;
		String oldPath, newPath, patchPath, message;
	} rows[] = {
		{"old missing", missing, dir / "new", dir / "kept", "File " + missing + " does not exist"},
		{"new missing", dir / "old", missing, dir / "kept", "File " + missing + " does not exist"},
		{"old is a folder", dir / "folder", dir / "new", dir / "kept",
	     "File " + (dir / "folder") + " does not exist"},
		{"both missing: the old path is named", missing, missing + "2", dir / "kept",
	     "File " + missing + " does not exist"},
		{"old is a pipe", dir / "pipe", dir / "new", dir / "kept", "Error opening " + (dir / "pipe")},
		{"new is a pipe", dir / "old", dir / "pipe", dir / "kept", "Error opening " + (dir / "pipe")},
		{"no patch path", dir / "old", dir / "new", "", "Patch file is empty"},
		{"patch in a missing folder", dir / "old", dir / "new", missing + "/patch",
	     "Error opening " + missing + "/patch"},
		{"patch path is a pipe nobody reads", dir / "old", dir / "new", dir / "pipe",
	     "Error opening " + (dir / "pipe")},
		{"patch path is a folder", dir / "old", dir / "new", dir / "folder",
	     "Error opening " + (dir / "folder")},
	};
	// The listing is taken once before all rows, so no refused call may add or remove any file in
	// the folder, a temporary one included.
	const auto before = List(dir);
	for(const auto& row : rows) {
		SCOPED_TRACE(row.why);
		EXPECT_FALSE(MakeBinaryPatch(row.oldPath, row.newPath, row.patchPath));
		EXPECT_EQ(GetPatchError(), row.message);
		EXPECT_EQ(ReadFile(dir / "kept"), "an earlier patch");
		EXPECT_EQ(List(dir), before);
	}
}

TEST(MakeBinaryPatch, ReplacesAnExistingPatchKeepingItsPermissions)
{
	TempFolder dir;
	WriteFile(dir / "patch", String(100000, 'x')); // longer than the new patch
	chmod((dir / "patch").c_str(), 0640);
	// Making over the existing 100000-byte file must replace it, not merely write into it. The old
	// mode 0640 must survive, and the listing shows that no temporary file is left beside it.
	auto parts = MakeAndParse(dir, "hello world", "hello world");
	ASSERT_TRUE(parts);
	EXPECT_EQ(parts->triples.size(), 1u);
	struct stat st;
	ASSERT_EQ(stat((dir / "patch").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u);
	EXPECT_EQ(List(dir), (std::vector<String>{"new", "old", "patch"}));
}

TEST(MakeBinaryPatch, WriteFailureKeepsThePreviousFileAndLeavesNothingBehind)
{
	TempFolder dir;
	std::mt19937 rng(3);
	WriteFile(dir / "old", RandomBytes(rng, 200000));
	WriteFile(dir / "new", RandomBytes(rng, 200000)); // unrelated: the patch is as large
	WriteFile(dir / "patch", "an earlier patch");
	bool made;
	{
		// The size limit is scoped to the one call, so the checks that follow can read and write
		// files normally.
		FileSizeLimit limit(50000);
		made = MakeBinaryPatch(dir / "old", dir / "new", dir / "patch");
	}
	EXPECT_FALSE(made);
	// An rfind from position 0 tests only whether the message begins with "BZ2_bzWrite".
	EXPECT_EQ(GetPatchError().rfind("BZ2_bzWrite", 0), 0u) << GetPatchError();
	EXPECT_EQ(ReadFile(dir / "patch"), "an earlier patch");
	EXPECT_EQ(List(dir), (std::vector<String>{"new", "old", "patch"}));
}

TEST(MakeBinaryPatch, SuccessLeavesTheLastErrorAsItWas)
{
	TempFolder dir;
	// Seeding the error first lets the test tell whether a successful make overwrote it.
	SetPatchError("earlier failure");
	ASSERT_TRUE(MakeAndParse(dir, "abc", "abd"));
	EXPECT_EQ(GetPatchError(), "earlier failure");
}

} // namespace
