/*
 * Tests the file search helpers. CompareFiles and FileContainsText are expected to answer 1 for
 * yes, 0 for no and -1 for any file that cannot be opened or read. NameFilterPasses applies
 * include and exclude patterns, and FindFilesUnder walks a folder tree and collects the files that
 * match. Read faults are injected through SysFault after CountSysCalls has counted the reads, so
 * that every read position fails once. A fixture builds one small tree that the tree-search tests
 * share.
 */
#include <Talvex/Talvex/FileSearch.h>

#include <framework/core/testing/SysFaults.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fw;
using namespace talvex;
using fw::testing::TempFolder;

using List = std::vector<String>;

// Each row writes fresh "a" and "b" files in the same folder, so later rows overwrite earlier
// ones; the expected value is 1 for equal content and 0 for different content.
TEST(CompareFiles, ThreeWayAnswer)
{
	TempFolder tmp;
	String block(8192, 'x');
	struct Row {
		String a, b;
		int result;
	};
	// The block rows put the only difference after the first 8192 bytes, or make one file exactly
	// one block long. A compare that stopped after its first chunk would give the wrong answer for
	// them.
	const Row rows[] = {
		{"", "", 1},
		{"abc", "abc", 1},
		{"abc", "abcd", 0}, // a prefix is not equal
		{"abd", "abc", 0},
		{block + "y", block + "z", 0}, // differs only in the second block
		{block + block, block + block, 1},
		{block, block + "y", 0},
		{String("\0a", 2), String("\0b", 2), 0},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.a.size());
		EXPECT_EQ(CompareFiles(tmp.Write("a", r.a).c_str(), tmp.Write("b", r.b).c_str()), r.result);
	}
	// After the loop "a" holds the last row's two-byte content. Comparing a file with itself still
	// gives 1, while a missing file on either side, or a folder, gives -1.
	String a = tmp / "a";
	EXPECT_EQ(CompareFiles(a.c_str(), a.c_str()), 1);
	EXPECT_EQ(CompareFiles(a.c_str(), (tmp / "missing").c_str()), -1);
	EXPECT_EQ(CompareFiles((tmp / "missing").c_str(), a.c_str()), -1);
	EXPECT_EQ(CompareFiles(tmp.Path().c_str(), tmp.Path().c_str()), -1);
}

TEST(FileContainsText, FindsAContiguousRunOfBytes)
{
	TempFolder tmp;
	struct Row {
		String content, text;
		int result;
	};
	// The "aab" and "abababc" rows need a match that restarts inside a failed partial one. In
	// "abababc", "abab" matches from index 0, then 'a' meets 'c', and the real match begins at
	// index 2. Zero bytes and high bytes are plain data.
	const Row rows[] = {
		{"hello world", "hello", 1}, // at the very start
		{"hello world", "world", 1}, // at the very end
		{"aab", "ab", 1},            // after a failed partial match
		{"aaab", "aab", 1},
		{"abababc", "ababc", 1},
		{"hello", "Hello", 0}, // case counts
		{"hello", "hello!", 0},
		{"K\xC3\xB6ln", "\xC3\xB6", 1},
		{String("a\0b\xff", 4), String("\0b\xff", 3), 1},
		{"anything", "", 0}, // an empty text is never found
		{"", "a", 0},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.content + " / " + r.text);
		EXPECT_EQ(FileContainsText(tmp.Write("f", r.content).c_str(), r.text), r.result);
	}
	// A missing file and a folder both give -1, not 0.
	EXPECT_EQ(FileContainsText((tmp / "missing").c_str(), "a"), -1);
	EXPECT_EQ(FileContainsText(tmp.Path().c_str(), "a"), -1);
}

TEST(FileSearch, AReadErrorAnywhereIsAnError)
{
	using namespace fw::testing;
	TempFolder tmp;
	String data(100000, 'd');
	String a = tmp.Write("a", data), b = tmp.Write("b", data);
	String text = "not in there";
	// CountSysCalls runs the compare once to learn how many reads it makes on two 100000-byte
	// files. The loop then fails each of those reads in turn with EIO, so a failure at the first,
	// a middle or the last read must all yield -1.
	int compareReads = CountSysCalls([&] { CompareFiles(a.c_str(), b.c_str()); }, SysCall::Read);
	ASSERT_GT(compareReads, 4);
	for(int n = 1; n <= compareReads; n++) {
		SCOPED_TRACE(n);
		SysFault fault(SysCall::Read, n, Fault::Eio);
		EXPECT_EQ(CompareFiles(a.c_str(), b.c_str()), -1);
	}
	int searchReads = CountSysCalls([&] { FileContainsText(a.c_str(), text); }, SysCall::Read);
	ASSERT_GT(searchReads, 1);
	for(int n = 1; n <= searchReads; n++) {
		SCOPED_TRACE(n);
		SysFault fault(SysCall::Read, n, Fault::Eio);
		EXPECT_EQ(FileContainsText(a.c_str(), text), -1);
	}
	// An interrupted or short read at the second call is expected to be retried, so the compare
	// still sees equal files.
	for(Fault f : {Fault::Eintr, Fault::Short}) { // retried: no error
		SysFault fault(SysCall::Read, 2, f);
		EXPECT_EQ(CompareFiles(a.c_str(), b.c_str()), 1);
	}
	// The search of a tree reports such a file as one it could not search.
	List errors;
	List found;
	{
		SysFault fault(SysCall::Read, 1, Fault::Eio);
		// Pattern "a" picks only file a, so the one failed read belongs to it; the error line
		// carries the file's full path.
		found = FindFilesUnder(tmp.Path(), "a", "d", errors);
	}
	EXPECT_EQ(found, List{});
	EXPECT_EQ(errors, List{a + ": Impossible to open file"});
}

// Opening a FIFO for reading blocks until a writer opens it, so if either function opened the pipe
// that way, this test would hang instead of seeing -1.
TEST(FileSearch, NamedPipeIsAnErrorNotAWaitForAWriter)
{
	TempFolder tmp;
	String pipe = tmp / "pipe";
	ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
	String file = tmp.Write("file", "data");
	EXPECT_EQ(FileContainsText(pipe.c_str(), "a"), -1);
	EXPECT_EQ(CompareFiles(pipe.c_str(), file.c_str()), -1);
	EXPECT_EQ(CompareFiles(file.c_str(), pipe.c_str()), -1);
}

// A name passes only if it matches every include pattern and no exclude pattern, without regard to
// case. With both lists empty, every name passes, even an empty one.
TEST(NameFilterPasses, EveryIncludeAndNoExclude)
{
	struct Row {
		const char* name;
		List includes, excludes;
		bool passes;
	};
	const Row rows[] = {
		{"main.cpp", {"*.cpp", "*.h"}, {}, false}, // must match both
		{"main.h", {"*.cpp", "*.h"}, {}, false},
		{"main.cpp", {"*.cpp"}, {"test*"}, true},
		{"test1.cpp", {"*.cpp"}, {"test*"}, false},
		{"main.h", {"*.cpp"}, {"test*"}, false},
		{"MAIN.CPP", {"*.cpp"}, {}, true},
		{"anything", {}, {}, true},
		{"", {}, {}, true},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.name);
		EXPECT_EQ(NameFilterPasses(r.name, r.includes, r.excludes), r.passes);
	}
}

// SetUp writes six files under src, one inside the hidden .svn folder and one .h file, with
// "needle" in all but a.cpp; At builds the full path of an entry below root.
class FindFilesUnderTree : public ::testing::Test {
protected:
	void SetUp() override
	{
		tmp.Write("src/b.cpp", "needle");
		tmp.Write("src/a.cpp", "hay");
		tmp.Write("src/.svn/x.cpp", "needle");
		tmp.Write("src/lib/c.cpp", "needle here");
		tmp.Write("src/lib/c.h", "needle");
		tmp.Write("src/z.cpp", "needle");
		root = tmp / "src";
	}
	String At(const String& rel) const { return root + "/" + rel; }

	TempFolder tmp;
	String root;
};

TEST_F(FindFilesUnderTree, DepthFirstInListingOrder)
{
	// The expected order follows the names rather than the order SetUp wrote them: ".svn" comes
	// before "a.cpp", and "lib" sits between "b.cpp" and "z.cpp", with each folder's files at the
	// folder's place. The hidden folder is searched like any other.
	List expected = {At(".svn/x.cpp"), At("a.cpp"), At("b.cpp"), At("lib/c.cpp"), At("z.cpp")};
	EXPECT_EQ(FindFilesUnder(root, "*.cpp", ""), expected);
	EXPECT_EQ(FindFilesUnder(root + "/", "*.CPP", ""), expected); // trailing "/" and case
	// a.cpp holds "hay", so the text filter drops it; "needle here" still contains the text.
	EXPECT_EQ(FindFilesUnder(root, "*.cpp", "needle"),
	          (List{At(".svn/x.cpp"), At("b.cpp"), At("lib/c.cpp"), At("z.cpp")}));
	EXPECT_TRUE(FindFilesUnder(tmp / "missing", "*", "").empty());
}

TEST_F(FindFilesUnderTree, FolderPatternsMatchTheFullPath)
{
	List errors;
	List withBareName = FindFilesUnder(root, {"*.cpp"}, {}, {}, {".svn"}, "", errors);
	EXPECT_EQ(withBareName.front(), At(".svn/x.cpp")); // ".svn" never matches a full path
	List kept = FindFilesUnder(root, {"*.cpp"}, {}, {}, {"*/.svn"}, "", errors);
	EXPECT_EQ(kept, (List{At("a.cpp"), At("b.cpp"), At("lib/c.cpp"), At("z.cpp")}));
	// "*lib" admits only the lib subfolder for descent, yet files directly under root are still
	// listed; "*.h" drops lib/c.h.
	List onlyLib = FindFilesUnder(root, {}, {"*lib"}, {"*.h"}, {}, "", errors);
	EXPECT_EQ(onlyLib, (List{At("a.cpp"), At("b.cpp"), At("lib/c.cpp"), At("z.cpp")}));
}

TEST_F(FindFilesUnderTree, UnopenableFilesAreReportedOnlyWhereAsked)
{
	// A link to "nowhere" matches *.cpp but cannot be opened, so it turns into an error entry.
	symlink("nowhere", At("lib/broken.cpp").c_str());
	List errors = {"stale"};
	// This overload replaces the "stale" entry, unlike the appending core overload below.
	List found = FindFilesUnder(root, "*.cpp", "needle", errors);
	EXPECT_EQ(errors, List{At("lib/broken.cpp") + ": Impossible to open file"});
	EXPECT_EQ(found.size(), 4u);
	EXPECT_EQ(FindFilesUnder(root, "*.cpp", "needle"), found);

	// The core only appends.
	List coreFound = {"before"}, coreErrors = {"before"};
	FindFilesUnder(root, {"broken.cpp"}, {}, {}, {}, "x", coreFound, coreErrors);
	EXPECT_EQ(coreFound, List{"before"});
	EXPECT_EQ(coreErrors, (List{"before", At("lib/broken.cpp") + ": Impossible to open file"}));
}
