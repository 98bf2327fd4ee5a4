/*
 * Tests for applying a binary patch. Each case writes an old file and a patch into a temporary
 * folder, calls ApplyBinaryPatch, and checks three things: the rebuilt file, the message from
 * GetPatchError, and the folder listing. Patches come from MakeBinaryPatch, or are assembled with
 * BuildPatch and Header from a new size N, control triples (diff length, extra length,
 * old-position step), and the diff and extra bytes. The 32-byte header holds the control stream
 * length X at byte 8, the diff stream length Y at byte 16 and N at byte 24, so the diff stream
 * starts at 32 + X and the extra stream Y bytes later. Refusals must leave the folder as it was,
 * and the last test holds damaged patches against the reference bspatch tool.
 */
#include "PatchFixture.h"

#include <Talvex/bsdiff/Patch.h>

#include <gtest/gtest.h>

#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace talvex;
using namespace patchtest;

namespace {

// Ten bytes that most hand-built patches work on; adding one to each byte gives "bcdefghijk".
const String kOld = "abcdefghij";

// Writes old and patch into the folder, applies, and gives the new file or nothing.
std::optional<String> Apply(TempFolder& dir, const String& oldData, const String& patch)
{
	WriteFile(dir / "old", oldData);
	WriteFile(dir / "patch", patch);
	// A refused patch gives nullopt without reading "new", so callers check GetPatchError and the
	// listing to see what was left.
	if(!ApplyBinaryPatch(dir / "old", dir / "new", dir / "patch"))
		return std::nullopt;
	return ReadFile(dir / "new");
}

String Pair(const String& a, const String& b) { return a + b; }

// Round trip: a patch is made from old to new, then applied to old. The rows cover empty sides,
// identical data, text edits, a shifted copy, spliced random data, unrelated data, sizes on each
// side of 4096, and bytes on each side of 0x80, where a signed char changes sign.
TEST(ApplyBinaryPatch, RebuildsWhatMakeBinaryPatchDescribes)
{
	// A fixed seed keeps the random rows the same on every run.
	std::mt19937 rng(5);
	const String base = RandomBytes(rng, 70000);
	const String text = [] {
		String t;
		for(int i = 0; i < 2000; i++)
			t += "line " + std::to_string(i) + " of a text that changes a little\n";
		return t;
	}();
	String edited = text;
	// The text is about 80 KB, so all three offsets fall inside it; each later offset counts in
	// the string already edited.
	edited.replace(1000, 5, "EDITED");
	edited.erase(30000, 700);
	edited.insert(50000, "a new paragraph\n");
	const struct {
		const char* name;
		String oldData, newData;
	} rows[] = {
		{"both empty", "", ""},
		{"empty old", "", "hello world"},
		{"empty new", "hello world", ""},
		{"identical", base, base},
		{"text edits", text, edited},
		{"shifted copy", base, Pair("prefix inserted at the front", base.substr(0, 69000))},
		{"insertions, deletions, changed runs",
	     base, Pair(base.substr(0, 1000), Pair(RandomBytes(rng, 333), base.substr(5000, 40000))) + base.substr(50000)},
		{"unrelated", RandomBytes(rng, 4096), RandomBytes(rng, 8191)},
		{"one byte each side of a power of two", String(4095, 'a'), String(4097, 'a')},
		{"bytes around 0x80", String(300, '\x7F') + String(300, '\x80'), String(300, '\x80') + String(300, '\x7F')},
	};
	// Each row gets its own folder, so files from one row cannot satisfy the next.
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		TempFolder dir;
		WriteFile(dir / "old", row.oldData);
		WriteFile(dir / "new", row.newData);
		ASSERT_TRUE(MakeBinaryPatch(dir / "old", dir / "new", dir / "patch")) << GetPatchError();
		// The result goes to "rebuilt" so that "new" stays as the expected bytes.
		ASSERT_TRUE(ApplyBinaryPatch(dir / "old", dir / "rebuilt", dir / "patch")) << GetPatchError();
		EXPECT_EQ(ReadFile(dir / "rebuilt"), row.newData);
	}
}

// Hand-built patches against the ten bytes of kOld. Diff bytes are added to old bytes while the
// old position is inside the file and copied as they are outside it. Extra bytes are copied, each
// step moves the old position after its triple, and output stops at N bytes.
TEST(ApplyBinaryPatch, FollowsTheControlTriples)
{
	// Four diff bytes of value 1, for the straddling rows: "\1\1" survives where the old position
	// is outside the file, and "bc"/"jk" show where it was inside.
	const String ones(4, '\1');
	const struct {
		const char* name;
		String patch, expected;
	} rows[] = {
		{"diff bytes are added to the old bytes", BuildPatch(10, {{10, 0, -10}}, String(10, '\1'), ""), "bcdefghijk"},
		{"extra bytes are copied", BuildPatch(5, {{0, 5, 0}}, "", "hello"), "hello"},
		{"old position past the end: diff bytes copied unchanged",
	     BuildPatch(6, {{2, 0, 1000000}, {4, 0, 0}}, String("\1\1", 2) + "wxyz", ""), "bcwxyz"},
		{"old position below the start", BuildPatch(4, {{0, 0, -2000000000}, {4, 0, 0}}, "wxyz", ""), "wxyz"},
		{"diff straddles the end of the old file", BuildPatch(4, {{0, 0, 8}, {4, 0, 0}}, ones, ""), "jk\1\1"},
		{"diff straddles the start of the old file", BuildPatch(4, {{0, 0, -2}, {4, 0, 0}}, ones, ""), "\1\1bc"},
		{"old steps that would wrap 32 bits accumulate exactly",
	     BuildPatch(2, {{0, 0, 2147483647}, {0, 0, 2147483647}, {0, 0, -2147483647}, {0, 0, -2147483647}, {2, 0, 0}},
	                String("\1\1", 2), ""),
	     "bc"},
		{"triples past N are not read", BuildPatch(3, {{3, 0, 0}, {-5, -5, 0}}, String(3, '\0'), ""), "abc"},
		{"N of 0 reads no triple", Header(5, 5, 0) + "not bzip2 at all", ""},
		{"N with only the sign bit set is 0",
	     [] { String p = BuildPatch(0, {}, "", ""); p[31] = '\x80'; return p; }(), ""},
		{"bytes after each stream are skipped",
	     [&] {
			 // Each stream is followed by four bytes of junk that X and Y count for the first two.
			 // The reader must end each stream at its own end marker and not take the junk as
			 // data.
			 const String d = Compress("\1\1\1"), e = Compress("xy");
			 // One triple: three diff bytes added to "abc" give "bcd", then two extra bytes give
			 // "xy", and N of 5 ends the output there.
			 const String control = Compress(String("\3\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24)) + "junk";
			 return Header(static_cast<int>(control.size()), static_cast<int>(d.size() + 4), 5) + control + d + "junk" + e +
		            "junk";
		 }(),
	     "bcdxy"},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		TempFolder dir;
		// Apply writes kOld and the patch afresh into each row's folder, and the message is
		// printed only on a mismatch.
		EXPECT_EQ(Apply(dir, kOld, row.patch), row.expected) << GetPatchError();
	}
}

// Every row must fail with its message and write nothing.
TEST(ApplyBinaryPatch, RefusesMalformedPatches)
{
	// The sound patch the rows damage. Triple (4,2,1) turns "abcd" into "bcde", copies "XY" and
	// skips one old byte. Then (4,0,0) turns "fghi" into "ghij": "bcdeXYghij", ten bytes as N
	// says.
	const String good = BuildPatch(10, {{4, 2, 1}, {4, 0, 0}}, String(8, '\1'), "XY");
	// A compressed stream holding the first triple alone; its size minus five becomes X in the row
	// that points X inside the control stream.
	const String control = Compress(String("\4\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0", 24));
	// Copies good with one byte replaced, to reach single header fields.
	auto withByte = [&](size_t at, char value) { String p = good; p[at] = value; return p; };
	// The good patch with its first triple's 24 bytes given.
	auto withFirstTriple = [](const String& triple) {
		// The second triple (4,0,0), appended after whichever first triple the row gives.
		const String rest("\4\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24);
		const String c = Compress(triple + rest), d = Compress(String(8, '\1')), e = Compress("XY");
		// X and Y are set to the compressed lengths, so only the first triple's bytes differ from
		// good.
		return Header(static_cast<int>(c.size()), static_cast<int>(d.size()), 10) + c + d + e;
	};
	// Together, a4 and four zero bytes form the 8-byte diff length 4, while b2 and c1 are the
	// extra length 2 and step 1. Joined, they spell good's first triple, and each row alters one
	// part.
	const String a4("\4\0\0\0", 4), b2("\2\0\0\0\0\0\0\0", 8), c1("\1\0\0\0\0\0\0\0", 8);
	const struct {
		const char* why;
		String patch;
	} rows[] = {
		{"empty file", ""},
		{"header cut short", good.substr(0, 31)},
		{"header only", good.substr(0, 32)},
		{"wrong magic", withByte(7, '1')},
		{"X negative through byte 3 of the low word", withByte(11, '\x80')},
		{"Y negative through the sign bit", withByte(23, '\x80')},
		{"N of -1", Header(14, 14, -1) + good.substr(32)},
		{"N of -2^31", [&] { String p = good; p[27] = '\x80'; return p; }()},
		// Values whose magnitude needs more than 32 bits; their low 32 bits are sound.
		{"X with byte 4 set", withByte(12, '\1')},
		{"Y with byte 6 set", withByte(22, '\x10')},
		{"N of 2^62 + 10", withByte(31, '\x40')},
		{"diff length with byte 5 set", withFirstTriple(a4 + String("\0\1\0\0", 4) + b2 + c1)},
		{"extra length with byte 7's low bits set", withFirstTriple(a4 + String(4, '\0') + b2.substr(0, 7) + "\x7F" + c1)},
		{"old step with byte 4 set", withFirstTriple(a4 + String(4, '\0') + b2 + String("\1\0\0\0\1\0\0\x80", 8))},
		{"diff length past N", BuildPatch(10, {{11, 0, 0}}, String(11, '\0'), "")},
		{"extra length past N", BuildPatch(10, {{0, 11, 0}}, "", String(11, 'x'))},
		{"diff and extra together past N", BuildPatch(10, {{6, 5, 0}}, String(6, '\0'), String(5, 'x'))},
		{"negative diff length", BuildPatch(10, {{-1, 0, 0}}, "", "")},
		{"negative extra length", BuildPatch(10, {{0, -1, 0}}, "", "")},
		{"largest diff length", BuildPatch(10, {{2147483647, 0, 0}}, "", "")},
		{"control block ends before N", BuildPatch(10, {{4, 2, 1}}, String(4, '\1'), "XY")},
		{"control block ends inside a triple", BuildPatch(10, {}, "", "") /* X covers an empty stream */},
		{"diff block shorter than the triples say", BuildPatch(10, {{4, 2, 1}, {4, 0, 0}}, String(7, '\1'), "XY")},
		{"extra block shorter than the triples say", BuildPatch(10, {{4, 2, 1}, {4, 0, 0}}, String(8, '\1'), "X")},
		{"file ends inside the extra stream", good.substr(0, good.size() - 20)},
		{"file ends inside the control stream", good.substr(0, 40)},
		{"control stream garbled", [&] { String p = good; for(int i = 40; i < 50; i++) p[i] ^= 0x5A; return p; }()},
		{"control stream not bzip2", Header(10, 0, 10) + "0123456789"},
		{"X points inside the control stream", [&] {
			 String p = good;
			 EncodeOffset(static_cast<int>(control.size()) - 5, reinterpret_cast<unsigned char*>(p.data()) + 8);
			 return p;
		 }()},
		{"N far beyond what the streams hold", Header(14, 14, 2147483647) + good.substr(32)},
		{"X and Y far past the end of the file", Header(2147483647, 2147483647, 10) + good.substr(32)},
	};
	// Every row must give nullopt with "Corrupt patch" and leave only "old" and "patch" in its
	// folder, so no partial output or temporary file may remain.
	for(const auto& row : rows) {
		SCOPED_TRACE(row.why);
		TempFolder dir;
		EXPECT_EQ(Apply(dir, kOld, row.patch), std::nullopt);
		EXPECT_EQ(GetPatchError(), "Corrupt patch");
		EXPECT_EQ(List(dir), (std::vector<String>{"old", "patch"}));
	}
	TempFolder dir;
	// If good itself failed, every refusal above would prove nothing.
	ASSERT_EQ(Apply(dir, kOld, good), "bcdeXYghij") << "the patch the rows start from must be sound";
	// The plain spelling of the first triple rebuilds the same file, so the withFirstTriple rows
	// differ from a sound patch only in the bytes they name.
	ASSERT_EQ(Apply(dir, kOld, withFirstTriple(a4 + String(4, '\0') + b2 + c1)), "bcdeXYghij");
}

// The new file is written piece by piece as the blocks deliver: a triple that
// spans many pieces must still put every byte in place.
TEST(ApplyBinaryPatch, RebuildsFilesOfManyPieces)
{
	// 16777216 + 4194304 + 3 = 20971523 bytes, enough to span many output pieces with a part piece
	// at the end.
	const int size = (1 << 24) + (1 << 22) + 3;
	String expected(static_cast<size_t>(size), '\0');
	expected.replace(0, 3, "abc");
	expected[static_cast<size_t>(size) - 1] = 'z';
	TempFolder dir;
	// The one triple adds size - 1 zero diff bytes to "abc". That leaves "abc" as it is and copies
	// zeros past the old file's end, then the extra "z" fills the last byte.
	const auto rebuilt = Apply(dir, "abc", BuildPatch(size, {{size - 1, 1, 0}}, String(static_cast<size_t>(size) - 1, '\0'), "z"));
	ASSERT_TRUE(rebuilt) << GetPatchError();
	// EXPECT_TRUE on == keeps gtest from printing two 20 MB strings on a mismatch.
	EXPECT_TRUE(*rebuilt == expected);
}

// A small file is rebuilt in a few pages: the buffer for the new file is no larger
// than the file and not cleared, and a small patch is decoded in order, without
// threads. A page first touched costs more than rebuilding the bytes it holds; a
// buffer of a whole piece, cleared, took 256 faults alone.
TEST(ApplyBinaryPatch, ASmallFileTouchesFewPages)
{
	std::mt19937 rng(11);
	const String old = RandomBytes(rng, 4096);
	String edited = old;
	edited.replace(100, 4, "EDIT");
	TempFolder dir;
	WriteFile(dir / "old", old);
	WriteFile(dir / "new", edited);
	ASSERT_TRUE(MakeBinaryPatch(dir / "old", dir / "new", dir / "patch")) << GetPatchError();
	// ru_minflt counts the minor page faults of the whole process so far.
	auto faults = [] {
		rusage usage{};
		getrusage(RUSAGE_SELF, &usage);
		return usage.ru_minflt;
	};
	// Only faults taken during ApplyBinaryPatch are counted, since making the patch and writing
	// files come before.
	const long before = faults();
	ASSERT_TRUE(ApplyBinaryPatch(dir / "old", dir / "rebuilt", dir / "patch")) << GetPatchError();
	const long taken = faults() - before;
	EXPECT_EQ(ReadFile(dir / "rebuilt"), edited);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
	// The sanitizers' allocators and shadow memory take hundreds of faults of
	// their own here, which leaves nothing to bound.
	(void)taken;
#else
	EXPECT_LT(taken, 150) << "page faults"; // about 30, and 290 with the cleared piece
#endif
}

// Each row names paths that must be refused with its exact message. The listing must stay as it
// was: no new file, partial output or temporary file.
TEST(ApplyBinaryPatch, RefusesBadArguments)
{
	TempFolder dir;
	WriteFile(dir / "old", kOld);
	WriteFile(dir / "patch", BuildPatch(3, {{0, 3, 0}}, "", "new"));
	mkdir((dir / "folder").c_str(), 0755);
	ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0); // no writer: opening it must not wait
	const String missing = dir / "missing";
	const struct {
		const char* why;
		String oldPath, newPath, patchPath, message;
	} rows[] = {
		{"old missing", missing, dir / "new", dir / "patch", "File " + missing + " does not exist"},
		{"old is a pipe", dir / "pipe", dir / "new", dir / "patch", "Error opening " + (dir / "pipe")},
		{"patch is a pipe", dir / "old", dir / "new", dir / "pipe", "fopen(" + (dir / "pipe") + ")"},
		{"patch missing", dir / "old", dir / "new", missing, "File " + missing + " does not exist"},
		{"patch is a folder", dir / "old", dir / "new", dir / "folder",
	     "File " + (dir / "folder") + " does not exist"},
		{"no new path", dir / "old", "", dir / "patch", "New file is empty"},
		{"new file in a missing folder", dir / "old", missing + "/new", dir / "patch",
	     "Impossible to open " + missing + "/new"},
		{"new path is a folder", dir / "old", dir / "folder", dir / "patch",
	     "Impossible to open " + (dir / "folder")},
		{"new path is a pipe nobody reads", dir / "old", dir / "pipe", dir / "patch",
	     "Impossible to open " + (dir / "pipe")},
		{"device that refuses writes", dir / "old", "/dev/full", dir / "patch", "Impossible to open /dev/full"},
	};
	// The listing holds old, patch, folder and pipe, and no row may add to it.
	const auto before = List(dir);
	for(const auto& row : rows) {
		SCOPED_TRACE(row.why);
		EXPECT_FALSE(ApplyBinaryPatch(row.oldPath, row.newPath, row.patchPath));
		EXPECT_EQ(GetPatchError(), row.message);
		EXPECT_EQ(List(dir), before);
	}
}

// Under a 50000-byte write limit, a patch that rebuilds 100000 bytes fails part way. The file
// already at the new path must keep its contents, with no file left beside it.
TEST(ApplyBinaryPatch, WriteFailureKeepsTheFileAtTheNewPath)
{
	TempFolder dir;
	WriteFile(dir / "old", "");
	WriteFile(dir / "patch", BuildPatch(100000, {{0, 100000, 0}}, "", String(100000, 'n')));
	WriteFile(dir / "new", "kept");
	bool applied;
	{
		// The limit lasts only for this block, so the file is read back and listed without it.
		FileSizeLimit limit(50000);
		applied = ApplyBinaryPatch(dir / "old", dir / "new", dir / "patch");
	}
	EXPECT_FALSE(applied);
	EXPECT_EQ(GetPatchError(), "Impossible to open " + (dir / "new"));
	EXPECT_EQ(ReadFile(dir / "new"), "kept");
	EXPECT_EQ(List(dir), (std::vector<String>{"new", "old", "patch"}));
}

// The new file is written while the patch is read: a patch that turns out
// corrupt is told as such even where its output had failed before.
TEST(ApplyBinaryPatch, CorruptPatchIsToldBeforeAFailedOutput)
{
	TempFolder dir;
	WriteFile(dir / "old", "");
	// The triple promises 3000000 extra bytes but the stream holds 2500000. The patch is corrupt,
	// yet in both rows the output fails first, and the message must still be "Corrupt patch".
	const String bigButShort = BuildPatch(3000000, {{0, 3000000, 0}}, "", String(2500000, 'n'));
	WriteFile(dir / "patch", bigButShort);
	WriteFile(dir / "new", "kept");
	const struct {
		const char* why;
		String newPath;
		long long fileSizeLimit;
	} rows[] = {
		{"output cannot be made", dir / "missing/new", 0},
		{"output fails after its first MB", dir / "new", 1500000},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.why);
		bool applied;
		{
			std::optional<FileSizeLimit> limit;
			// A limit of 0 means no limit; that row fails because its folder does not exist.
			if(row.fileSizeLimit)
				limit.emplace(row.fileSizeLimit);
			applied = ApplyBinaryPatch(dir / "old", row.newPath, dir / "patch");
		}
		EXPECT_FALSE(applied);
		EXPECT_EQ(GetPatchError(), "Corrupt patch");
		EXPECT_EQ(ReadFile(dir / "new"), "kept");
		EXPECT_EQ(List(dir), (std::vector<String>{"new", "old", "patch"}));
	}
}

TEST(ApplyBinaryPatch, NewPathMayNameTheOldFileOrThePatch)
{
	for(const char* target : {"old", "patch"}) {
		SCOPED_TRACE(target);
		TempFolder dir;
		WriteFile(dir / "old", kOld);
		// The patch adds one to each of the ten old bytes, so the result is "bcdefghijk" whichever
		// input file it replaces.
		WriteFile(dir / "patch", BuildPatch(10, {{10, 0, 0}}, String(10, '\1'), ""));
		chmod((dir / target).c_str(), 0604);
		ASSERT_TRUE(ApplyBinaryPatch(dir / "old", dir / target, dir / "patch")) << GetPatchError();
		EXPECT_EQ(ReadFile(dir / target), "bcdefghijk");
		struct stat st;
		ASSERT_EQ(stat((dir / target).c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 0777, 0604u) << "the replaced file's permissions stay";
		// Replacing an input leaves no temporary file behind.
		EXPECT_EQ(List(dir), (std::vector<String>{"old", "patch"}));
	}
}

TEST(ApplyBinaryPatch, WritesThroughALinkAtTheNewPath)
{
	TempFolder dir;
	WriteFile(dir / "target", "before");
	// A relative link target is resolved inside dir.
	ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
	WriteFile(dir / "old", kOld);
	WriteFile(dir / "patch", BuildPatch(3, {{0, 3, 0}}, "", "new"));
	ASSERT_TRUE(ApplyBinaryPatch(dir / "old", dir / "link", dir / "patch")) << GetPatchError();
	EXPECT_EQ(ReadFile(dir / "target"), "new");
	struct stat st;
	ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
	// The link is still a link afterwards, so the output went through it to "target" instead of
	// replacing it.
	EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A sample patch with all three blocks filled, for the damage tests. Its streams
// are recompressed with the smallest bzip2 block size: as valid as the writer's,
// and each reader then needs a ninth of the memory, which keeps thousands of
// runs quick under the sanitizers.
String SamplePatch(TempFolder& dir, String& oldData, String& newData)
{
	std::mt19937 rng(9);
	// New is old with bytes 1000 to 1099 replaced by 200 random bytes and one byte flipped at
	// 2500, so all three blocks carry data.
	oldData = RandomBytes(rng, 3000, 16);
	newData = oldData.substr(0, 1000) + RandomBytes(rng, 200) + oldData.substr(1100);
	newData[2500] ^= 0x21;
	WriteFile(dir / "old", oldData);
	WriteFile(dir / "new", newData);
	EXPECT_TRUE(MakeBinaryPatch(dir / "old", dir / "new", dir / "sample"));
	// An unreadable file becomes an empty string, which ParsePatch must reject.
	const auto parts = ParsePatch(ReadFile(dir / "sample").value_or(""));
	if(!parts) {
		ADD_FAILURE() << "sample patch unreadable";
		return String();
	}
	// Rebuilt from the parsed parts with a last argument of 1, the smallest bzip2 block size, then
	// checked to still apply.
	const String patch = BuildPatch(parts->newSize, parts->triples, parts->diff, parts->extra, 1);
	WriteFile(dir / "sample", patch);
	EXPECT_TRUE(ApplyBinaryPatch(dir / "old", dir / "rebuilt", dir / "sample"));
	EXPECT_EQ(ReadFile(dir / "rebuilt"), newData);
	return patch;
}

TEST(ApplyBinaryPatch, EveryPrefixOfAPatchIsRefusedOrComplete)
{
	TempFolder source;
	String oldData, newData;
	const String patch = SamplePatch(source, oldData, newData);
	ASSERT_GT(patch.size(), 100u);
	TempFolder dir;
	// Every cut from empty to one byte short of the full patch.
	for(size_t length = 0; length < patch.size(); length++) {
		SCOPED_TRACE(length);
		const auto result = Apply(dir, oldData, patch.substr(0, length));
		if(result) {
			// Cut only after the last byte a reader needs (in the end-of-stream marker).
			ASSERT_EQ(*result, newData);
			ASSERT_GT(length, patch.size() - 12);
			// Removing "new" keeps the listing check of later failing lengths true.
			std::remove((dir / "new").c_str());
		}
		else {
			ASSERT_EQ(GetPatchError(), "Corrupt patch");
			ASSERT_EQ(List(dir), (std::vector<String>{"old", "patch"}));
		}
	}
}

// Random damage to a sound patch: each call either rebuilds a file of the length
// the header gives or fails with a message, writing nothing.
TEST(ApplyBinaryPatch, SurvivesRandomDamage)
{
	TempFolder source;
	String oldData, newData;
	const String patch = SamplePatch(source, oldData, newData);
	std::mt19937 rng(20240601);
	TempFolder dir;
	WriteFile(dir / "old", oldData);
	int applied = 0;
	// 3000 rounds, each applying one to four random edits to a fresh copy.
	for(int round = 0; round < 3000; round++) {
		String damaged = patch;
		const int edits = 1 + static_cast<int>(rng() % 4);
		for(int e = 0; e < edits; e++) {
			// A third of the edits hit the header, where one byte changes the layout.
			const size_t at = (rng() % 3 == 0 ? rng() % 32 : rng()) % damaged.size();
			switch(rng() % 6) {
			case 0: damaged[at] = static_cast<char>(damaged[at] ^ (1 << (rng() % 8))); break;
			case 1: damaged[at] = static_cast<char>(rng()); break;
			case 2: damaged[at] = "\x00\x7F\x80\xFF"[rng() % 4]; break;
			// Truncates at the chosen offset, which may empty the patch.
			case 3: damaged.resize(at); break;
			case 4: damaged.insert(at, String(1 + rng() % 8, static_cast<char>(rng()))); break;
			case 5: damaged.erase(at, 1 + rng() % 8); break;
			}
			// An empty patch would make the next "% damaged.size()" divide by zero.
			if(damaged.empty())
				break;
		}
		WriteFile(dir / "patch", damaged);
		SCOPED_TRACE(round);
		if(ApplyBinaryPatch(dir / "old", dir / "new", dir / "patch")) {
			applied++;
			// A success needs at least the whole 32-byte header.
			ASSERT_GE(damaged.size(), 32u);
			const auto rebuilt = ReadFile(dir / "new");
			ASSERT_TRUE(rebuilt);
			// Whatever the damage, a success gives exactly the N read from byte 24 of the damaged
			// header.
			ASSERT_EQ(static_cast<int>(rebuilt->size()),
			          DecodeOffset(reinterpret_cast<const unsigned char*>(damaged.data()) + 24));
			std::remove((dir / "new").c_str());
		}
		else {
			ASSERT_FALSE(GetPatchError().empty());
			ASSERT_EQ(List(dir), (std::vector<String>{"old", "patch"}));
		}
	}
	// If every round applied, no edit reached anything the reader checks.
	EXPECT_LT(applied, 3000) << "the damage must reach the reader";
}

// Patches whose streams have many bzip2 blocks, damaged in one block: ours
// and the reference bspatch both rebuild the same file, or both refuse.
TEST(ApplyBinaryPatch, DamageInALaterBlockEndsAsTheReferenceEnds)
{
	std::mt19937 rng(31);
	String oldData;
	// Records of varied text and zero runs, until old holds at least 1500000 bytes.
	for(int i = 0; oldData.size() < 1500000; i++)
		oldData += "record " + std::to_string(i) + " " + RandomBytes(rng, 20, 64) + String(i % 97, '\0') + "\n";
	String newData = oldData;
	// A replacement of random length every 9000 to 13999 bytes, so the diff stream carries changes
	// throughout.
	for(size_t at = 1000; at + 100 < newData.size(); at += 9000 + rng() % 5000)
		newData.replace(at, 30, RandomBytes(rng, 40 + rng() % 40));
	newData += RandomBytes(rng, 300000); // new bytes that do not compress: a patch decoded on threads
	TempFolder dir;
	WriteFile(dir / "old", oldData);
	WriteFile(dir / "new", newData);
	ASSERT_TRUE(MakeBinaryPatch(dir / "old", dir / "new", dir / "made")) << GetPatchError();
	const auto parts = ParsePatch(ReadFile(dir / "made").value_or(""));
	ASSERT_TRUE(parts);
	// The smallest bzip2 blocks: each stream of this patch then has several.
	const String sound = BuildPatch(parts->newSize, parts->triples, parts->diff, parts->extra, 1);
	// The diff stream starts after the 32-byte header and X control bytes, and the extra stream Y
	// bytes later; the rows aim their damage by these offsets.
	const size_t diffStart = 32 + static_cast<size_t>(DecodeOffset(reinterpret_cast<const unsigned char*>(sound.data()) + 8));
	const size_t extraStart =
		diffStart + static_cast<size_t>(DecodeOffset(reinterpret_cast<const unsigned char*>(sound.data()) + 16));
	ASSERT_GT(parts->diff.size(), 500000u) << "the diff stream must span several blocks";
	ASSERT_GE(sound.size(), size_t(256) << 10) << "a smaller patch is read in order";
	// Flips one bit of one byte in a copy of the sound patch.
	auto flipped = [&](size_t byte, int bit) { String p = sound; p[byte] = static_cast<char>(p[byte] ^ (1 << bit)); return p; };
	const struct {
		const char* name;
		String patch;
	} rows[] = {
		{"sound", sound},
		{"diff stream, early in its last third", flipped(diffStart + (extraStart - diffStart) * 2 / 3, 3)},
		{"diff stream, near its end", flipped(extraStart - 40, 6)},
		{"diff stream, in the middle", flipped((diffStart + extraStart) / 2, 0)},
		{"control stream, its second half", flipped(32 + (diffStart - 32) * 3 / 4, 5)},
		{"extra stream, near its end", flipped(sound.size() - 60, 1)},
		{"diff stream cut short", sound.substr(0, (diffStart + extraStart) / 2) + sound.substr(extraStart)},
	};
	for(const auto& row : rows) {
		SCOPED_TRACE(row.name);
		WriteFile(dir / "patch", row.patch);
		// Outputs of the previous row are removed, so a tool that refuses cannot leave an old file
		// that happens to compare equal.
		std::remove((dir / "ours").c_str());
		std::remove((dir / "reference").c_str());
		const bool ours = ApplyBinaryPatch(dir / "old", dir / "ours", dir / "patch");
		// The reference tool counts as successful when it exits with 0.
		const bool reference = patchtest::Run({kReferencePatch, dir / "old", dir / "reference", dir / "patch"}) == 0;
		EXPECT_EQ(ours, reference) << GetPatchError();
		if(ours && reference) {
			EXPECT_TRUE(ReadFile(dir / "ours") == ReadFile(dir / "reference"));
		}
		if(!ours) {
			EXPECT_EQ(GetPatchError(), "Corrupt patch");
		}
		// The undamaged row must apply and give newData exactly, not only agree with the
		// reference.
		if(&row == &rows[0]) {
			EXPECT_TRUE(ours && ReadFile(dir / "ours") == newData);
		}
	}
}

} // namespace
