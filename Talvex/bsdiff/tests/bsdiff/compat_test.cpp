// Compatibility with the bsdiff 4 command-line tools of the system (Debian's
// package bsdiff): the same patches, byte for byte, and each side applies the
// other's.
#include "PatchFixture.h"

#include <Talvex/bsdiff/Patch.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace talvex;
using namespace patchtest;

namespace {

// C source of a program with `functions` functions; `variant` 1 changes some
// constants, drops a few functions and adds others, as a new release would.
String ProgramSource(int functions, int variant)
{
	std::mt19937 rng(42);
	String source = "#include <stdio.h>\n";
	String calls;
	for(int i = 0; i < functions; i++) {
		const unsigned a = rng() % 1000, b = rng() % 7 + 1, c = rng() % 99, d = rng() % 50 + 2, e = rng() % 1000000;
		const bool changed = variant == 1 && i % 37 == 5;
		if(variant == 1 && i % 211 == 17)
			continue; // removed in the new release
		if(variant == 1 && i % 173 == 3)
			source += "int g" + std::to_string(i) + "(int x){return printf(\"added %d\\n\", x * " + std::to_string(i) +
			          ");}\n";
		source += "int f" + std::to_string(i) + "(int x){int y=x*" + std::to_string(changed ? a + 1 : a) +
		          ";for(int i=0;i<x;i++){y^=(y<<" + std::to_string(b) + ")+i*" + std::to_string(c) + ";if(y%" +
		          std::to_string(d) + "==0)y+=printf(\"%d\", i);}return y+" + std::to_string(e) + ";}\n";
		if(i % 5 == 0)
			calls += "s+=f" + std::to_string(i) + "(c);";
	}
	return source + "int main(int c,char**v){int s=0;(void)v;" + calls + "return s&1;}\n";
}

// Builds both programs at once; false when the compiler is not there or fails.
bool BuildPrograms(TempFolder& dir, int functions)
{
	std::vector<pid_t> children;
	for(int variant = 0; variant < 2; variant++) {
		const String name = variant ? "new" : "old";
		WriteFile(dir / (name + ".c"), ProgramSource(functions, variant));
		const String src = dir / (name + ".c"), out = dir / name;
		const char* argv[] = {"/usr/bin/cc", "-O0", "-w", "-o", out.c_str(), src.c_str(), nullptr};
		pid_t pid;
		if(posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
			return false;
		children.push_back(pid);
	}
	bool ok = true;
	for(pid_t pid : children) {
		int status = 0;
		ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
	}
	return ok;
}

String Shifted(const String& data, size_t by) { return data.substr(by) + data.substr(0, by); }

class ReferenceTools : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(access(kReferenceDiff, X_OK), 0) << kReferenceDiff << " missing: scripts/setup installs bsdiff";
		ASSERT_EQ(access(kReferencePatch, X_OK), 0) << kReferencePatch << " missing: scripts/setup installs bsdiff";
	}

	// Both tools on the pair in dir ("old", "new"), compared both ways.
	void Compare(TempFolder& dir, bool referenceMakes = true)
	{
		const String old = dir / "old", nw = dir / "new";
		ASSERT_TRUE(MakeBinaryPatch(old, nw, dir / "ours.patch")) << GetPatchError();
		ASSERT_EQ(patchtest::Run({kReferencePatch, old, dir / "by-reference", dir / "ours.patch"}), 0);
		EXPECT_EQ(ReadFile(dir / "by-reference"), ReadFile(nw)) << "the reference applies our patch";
		if(!referenceMakes)
			return;
		ASSERT_EQ(patchtest::Run({kReferenceDiff, old, nw, dir / "reference.patch"}), 0);
		EXPECT_TRUE(ReadFile(dir / "ours.patch") == ReadFile(dir / "reference.patch")) << "patches differ";
		ASSERT_TRUE(ApplyBinaryPatch(old, dir / "by-us", dir / "reference.patch")) << GetPatchError();
		EXPECT_EQ(ReadFile(dir / "by-us"), ReadFile(nw)) << "we apply the reference's patch";
	}

	void Compare(const String& oldData, const String& newData, bool referenceMakes = true)
	{
		TempFolder dir;
		WriteFile(dir / "old", oldData);
		WriteFile(dir / "new", newData);
		Compare(dir, referenceMakes);
	}
};

TEST_F(ReferenceTools, SamePatchesBothWays)
{
	std::mt19937 rng(1234);
	const String text = [] {
		String t;
		for(int i = 0; i < 3000; i++)
			t += "entry " + std::to_string(i * 7919 % 10007) + ": some words that repeat, more or less\n";
		return t;
	}();
	String edited = text;
	edited.replace(500, 4, "CHANGED");
	edited.insert(20000, "an inserted line\n");
	edited.erase(90000, 3000);
	const String base = RandomBytes(rng, 200000);
	String changedRuns = base;
	for(size_t at = 1000; at + 64 < changedRuns.size(); at += 9000)
		changedRuns.replace(at, 16 + at % 48, RandomBytes(rng, 16 + at % 48));
	const String edits = base.substr(0, 30000) + RandomBytes(rng, 5000) + base.substr(30000, 60000) +
	                     base.substr(100000, 50000) + RandomBytes(rng, 300) + base.substr(160000);
	const struct {
		const char* name;
		String oldData, newData;
	} rows[] = {
		{"identical", "hello world", "hello world"},
		{"small text edits", text, edited},
		{"random binary with changed runs", base, changedRuns},
		{"random binary with insertions and deletions", base, edits},
		{"shifted copy of itself", base, Shifted(base, 12345)},
		{"small alphabet with much repetition", RandomBytes(rng, 50000, 4), RandomBytes(rng, 40000, 4)},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		Compare(row.oldData, row.newData);
	}
}

// The reference maps its inputs into memory and so refuses empty files; it can
// still apply our patches for them.
TEST_F(ReferenceTools, ReferenceAppliesOurPatchesForEmptyFiles)
{
	const struct {
		const char* name;
		String oldData, newData;
	} rows[] = {{"empty old", "", "hello world"}, {"empty new", "hello world", ""}, {"both empty", "", ""}};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		Compare(row.oldData, row.newData, false);
	}
}

// Small random pairs reach the corners of the search: files of a byte or two,
// probes near the end of the new file, runs and small alphabets.
TEST_F(ReferenceTools, SamePatchesForSmallRandomPairs)
{
	std::mt19937 rng(77);
	auto randomFile = [&] {
		const size_t length = 1 + rng() % (rng() % 4 == 0 ? 4 : 3000);
		String data = RandomBytes(rng, length, 1 + static_cast<int>(rng() % 4 == 0 ? 255 : rng() % 4));
		if(rng() % 3 == 0 && length > 10) // a run somewhere
			data.replace(rng() % (length / 2), length / 3, String(length / 3, static_cast<char>(rng())));
		return data;
	};
	for(int pair = 0; pair < 40; pair++) {
		SCOPED_TRACE(pair);
		TempFolder dir;
		const String old = randomFile();
		String nw = rng() % 2 ? randomFile() : old.substr(rng() % old.size()) + randomFile();
		WriteFile(dir / "old", old);
		WriteFile(dir / "new", nw);
		Compare(dir);
	}
}

// A long run of one byte value, where the search compares long equal ranges at
// every step. The reference needs seconds for 1 MB, so the size stays there.
TEST_F(ReferenceTools, SamePatchesForALongRunOfZeros)
{
	TempFolder dir;
	const size_t size = 1 << 20;
	WriteFile(dir / "old", String(size, '\0'));
	WriteFile(dir / "new", String(size / 2, '\0') + "ABCDE" + String(size / 2, '\0'));
	Compare(dir);
}

// Data that repeats with a period: the search steps over periodic stretches, and
// where they end decides the matches. Each row has 5 bytes inserted in the
// middle; the last two also change the unit or the phase behind the insertion.
TEST_F(ReferenceTools, SamePatchesForPeriodicData)
{
	std::mt19937 rng(31);
	const size_t size = 64 * 1024;
	struct Row {
		String name, oldData, newData;
	};
	std::vector<Row> rows;
	for(size_t period : {2, 3, 4, 7, 64, 4096}) {
		const String unit = period == 2 ? String("ab") : RandomBytes(rng, period);
		const String data = Repeat(unit, size / period);
		rows.push_back({"period " + std::to_string(period), data,
		                data.substr(0, size / 2) + "ABCDE" + data.substr(size / 2)});
	}
	const String unit = RandomBytes(rng, 64), data = Repeat(unit, size / 64);
	String otherUnit = unit;
	otherUnit[10] ^= 1;
	rows.push_back({"period 64, the unit changed behind", data, data.substr(0, size / 2) + "ABCDE" + Repeat(otherUnit, 512)});
	rows.push_back({"period 64, the phase moved behind", data, data.substr(0, size / 2 + 5) + data.substr(size / 2 + 30)});
	for(const Row& row : rows) {
		SCOPED_TRACE(row.name);
		Compare(row.oldData, row.newData);
	}
}

TEST_F(ReferenceTools, SamePatchesForTwoReleasesOfAProgram)
{
	TempFolder dir;
	ASSERT_TRUE(BuildPrograms(dir, 5000)) << "cannot compile the sample programs";
	const auto old = ReadFile(dir / "old");
	ASSERT_TRUE(old);
	EXPECT_GT(old->size(), 900000u);
	Compare(dir);
}

} // namespace
