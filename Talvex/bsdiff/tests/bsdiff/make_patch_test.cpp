#include "PatchFixture.h"

#include <Talvex/bsdiff/Patch.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace talvex;
using namespace patchtest;

namespace {

std::optional<PatchParts> MakeAndParse(TempDir& dir, const String& oldData, const String& newData, String* raw = nullptr)
{
	WriteFile(dir.Path("old"), oldData);
	WriteFile(dir.Path("new"), newData);
	if(!MakeBinaryPatch(dir.Path("old"), dir.Path("new"), dir.Path("patch"))) {
		ADD_FAILURE() << GetPatchError();
		return std::nullopt;
	}
	auto patch = ReadFile(dir.Path("patch"));
	if(raw && patch)
		*raw = *patch;
	return patch ? ParsePatch(*patch) : std::nullopt;
}

TEST(MakeBinaryPatch, WritesTheExpectedBlocks)
{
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
		TempDir dir;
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
	TempDir dir;
	String raw;
	auto parts = MakeAndParse(dir, "hello world", "", &raw);
	ASSERT_TRUE(parts);
	EXPECT_EQ(raw.size(), 74u);
	EXPECT_EQ(parts->controlLength, 14);
	EXPECT_EQ(parts->diffLength, 14);
	EXPECT_EQ(raw.substr(0, 32), Header(14, 14, 0));
}

TEST(MakeBinaryPatch, RefusesBadArgumentsAndLeavesThePatchPathAlone)
{
	TempDir dir;
	WriteFile(dir.Path("old"), "old data");
	WriteFile(dir.Path("new"), "new data");
	WriteFile(dir.Path("kept"), "an earlier patch");
	mkdir(dir.Path("folder").c_str(), 0755);
	const String missing = dir.Path("missing");
	const struct {
		const char* why;
		String oldPath, newPath, patchPath, message;
	} rows[] = {
	    {"old missing", missing, dir.Path("new"), dir.Path("kept"), "File " + missing + " does not exist"},
	    {"new missing", dir.Path("old"), missing, dir.Path("kept"), "File " + missing + " does not exist"},
	    {"old is a folder", dir.Path("folder"), dir.Path("new"), dir.Path("kept"),
	     "File " + dir.Path("folder") + " does not exist"},
	    {"both missing: the old path is named", missing, missing + "2", dir.Path("kept"),
	     "File " + missing + " does not exist"},
	    {"no patch path", dir.Path("old"), dir.Path("new"), "", "Patch file is empty"},
	    {"patch in a missing folder", dir.Path("old"), dir.Path("new"), missing + "/patch",
	     "Error opening " + missing + "/patch"},
	    {"patch path is a folder", dir.Path("old"), dir.Path("new"), dir.Path("folder"),
	     "Error opening " + dir.Path("folder")},
	};
	const auto before = dir.List();
	for(const auto& row : rows) {
		SCOPED_TRACE(row.why);
		EXPECT_FALSE(MakeBinaryPatch(row.oldPath, row.newPath, row.patchPath));
		EXPECT_EQ(GetPatchError(), row.message);
		EXPECT_EQ(ReadFile(dir.Path("kept")), "an earlier patch");
		EXPECT_EQ(dir.List(), before);
	}
}

TEST(MakeBinaryPatch, ReplacesAnExistingPatchKeepingItsPermissions)
{
	TempDir dir;
	WriteFile(dir.Path("patch"), String(100000, 'x')); // longer than the new patch
	chmod(dir.Path("patch").c_str(), 0640);
	auto parts = MakeAndParse(dir, "hello world", "hello world");
	ASSERT_TRUE(parts);
	EXPECT_EQ(parts->triples.size(), 1u);
	struct stat st;
	ASSERT_EQ(stat(dir.Path("patch").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u);
	EXPECT_EQ(dir.List(), (std::vector<String>{"new", "old", "patch"}));
}

TEST(MakeBinaryPatch, WriteFailureKeepsThePreviousFileAndLeavesNothingBehind)
{
	TempDir dir;
	std::mt19937 rng(3);
	WriteFile(dir.Path("old"), RandomBytes(rng, 200000));
	WriteFile(dir.Path("new"), RandomBytes(rng, 200000)); // unrelated: the patch is as large
	WriteFile(dir.Path("patch"), "an earlier patch");
	bool made;
	{
		FileSizeLimit limit(50000);
		made = MakeBinaryPatch(dir.Path("old"), dir.Path("new"), dir.Path("patch"));
	}
	EXPECT_FALSE(made);
	EXPECT_EQ(GetPatchError().rfind("BZ2_bzWrite", 0), 0u) << GetPatchError();
	EXPECT_EQ(ReadFile(dir.Path("patch")), "an earlier patch");
	EXPECT_EQ(dir.List(), (std::vector<String>{"new", "old", "patch"}));
}

TEST(MakeBinaryPatch, SuccessLeavesTheLastErrorAsItWas)
{
	TempDir dir;
	SetPatchError("earlier failure");
	ASSERT_TRUE(MakeAndParse(dir, "abc", "abd"));
	EXPECT_EQ(GetPatchError(), "earlier failure");
}

} // namespace
