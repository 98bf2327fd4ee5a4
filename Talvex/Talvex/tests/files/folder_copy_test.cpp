/*
 * Tests CopyFolder, which copies a source tree into an existing destination and reports success as
 * a bool. Describe flattens a tree into one line per entry with each file's content inline. Two
 * trees then compare as strings, and a half-written or stray file shows as a line of its own. The
 * cases cover a full copy and merging into a filled destination. They also cover stopping at the
 * first failure, refusing a destination inside the source and copying links as links. The rest
 * check that nothing is written through a link in the destination and that a fault at any system
 * call is handled.
 */
#include <Talvex/Talvex/FolderCopy.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/testing/SysFaults.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace fw;
using namespace talvex;
using fw::testing::ReadBack;
using fw::testing::TempFolder;

namespace {

// Every entry below `folder` as "relative/path" (folders end in "/") with file content.
String Describe(const String& folder, const String& relative = "")
{
	String out;
	// Recursion passes the growing relative path, so every line names an entry relative to the top
	// folder. Each folder line is followed at once by the lines for its own entries.
	for(FindFile ff(AppendFileName(AppendFileName(folder, relative), "*")); ff; ff.Next()) {
		String rel = relative.empty() ? ff.GetName() : relative + "/" + ff.GetName();
		if(ff.IsDirectory())
			out += rel + "/\n" + Describe(folder, rel);
		else
			out += rel + "=" + ReadBack(AppendFileName(folder, rel)) + "\n";
	}
	return out;
}

} // namespace

TEST(CopyFolder, ReproducesTheTree)
{
	TempFolder tmp;
	tmp.Write("src/top.txt", "top");
	tmp.Write("src/.hidden", "h");
	tmp.Write("src/a/b/c/deep bin", String("\0\1\2", 3));
	tmp.Write("src/K\xC3\xB6ln/-x", "k");
	tmp.Folder("src/empty");
	String dst = tmp.Folder("dst");
	ASSERT_TRUE(CopyFolder((tmp / "src").c_str(), dst.c_str()));
	EXPECT_EQ(Describe(dst), Describe(tmp / "src"));
	// Equal descriptions would also pass if the empty folder were missing from both, so this
	// checks that the copy lists it.
	EXPECT_NE(Describe(dst).find("empty/"), String::npos);
}

TEST(CopyFolder, ReplacesSameNamesAndKeepsEverythingElse)
{
	TempFolder tmp;
	tmp.Write("src/f.txt", "new");
	tmp.Write("src/sub/g.txt", "new g");
	// The old f.txt is longer than the new one: writing "new" over it in place would leave "new
	// and longer", so the expected "new" shows the file is replaced whole. Files found only in dst
	// stay, and a trailing "/" on the source changes nothing.
	tmp.Write("dst/f.txt", "old and longer");
	tmp.Write("dst/only-here.txt", "stay");
	tmp.Write("dst/sub/mine.txt", "mine");
	ASSERT_TRUE(CopyFolder((tmp / "src/").c_str(), (tmp / "dst").c_str()));
	EXPECT_EQ(Describe(tmp / "dst"),
	          "f.txt=new\nonly-here.txt=stay\nsub/\nsub/g.txt=new g\nsub/mine.txt=mine\n");
}

TEST(CopyFolder, MissingSourceCopiesNothing)
{
	TempFolder tmp;
	String dst = tmp.Folder("dst");
	// A missing source is no error: the copy reports true and leaves dst empty.
	EXPECT_TRUE(CopyFolder((tmp / "missing").c_str(), dst.c_str()));
	EXPECT_EQ(Describe(dst), "");
}

TEST(CopyFolder, StopsAtTheFirstFailure)
{
	struct Row {
		const char* why;
		void (*breakIt)(const TempFolder&);
	};
	// Each row breaks one entry "bad" under src/b. Since b/a.txt is expected copied and b/c.txt
	// and c.txt are not, entries go in name order and the copy must stop at the failure rather
	// than skip it.
	const Row rows[] = {
		{"a file that cannot be copied",
	     [](const TempFolder& t) { mkfifo((t / "src/b/bad").c_str(), 0600); }},
		{"a link in the destination where a file goes",
	     [](const TempFolder& t) {
			 t.Write("src/b/bad", "x");
			 t.Folder("dst/b");
			 symlink("elsewhere", (t / "dst/b/bad").c_str());
		 }},
		{"a folder that cannot be created",
	     [](const TempFolder& t) { t.Folder("src/b/bad"); t.Write("dst/b/bad", "a file"); }},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.why);
		TempFolder tmp;
		tmp.Write("src/a.txt", "a");
		tmp.Write("src/b/a.txt", "ba");
		tmp.Write("src/b/c.txt", "bc");
		tmp.Write("src/c.txt", "c");
		tmp.Folder("dst");
		r.breakIt(tmp);
		EXPECT_FALSE(CopyFolder((tmp / "src").c_str(), (tmp / "dst").c_str()));
		EXPECT_EQ(ReadBack(tmp / "dst/b/a.txt"), "ba"); // what came before is copied
		EXPECT_FALSE(FileExists(tmp / "dst/b/c.txt"));  // nothing after it
		EXPECT_FALSE(FileExists(tmp / "dst/c.txt"));
	}
}

TEST(CopyFolder, RefusesADestinationInsideTheSource)
{
	TempFolder tmp;
	tmp.Write("src/f", "f");
	String inside = tmp.Folder("src/copy");
	// Both a subfolder of the source and the source itself, written with a trailing "/", count as
	// inside, and nothing is written there.
	EXPECT_FALSE(CopyFolder((tmp / "src").c_str(), inside.c_str()));
	EXPECT_FALSE(CopyFolder((tmp / "src").c_str(), (tmp / "src/").c_str()));
	EXPECT_EQ(Describe(inside), "");
}

TEST(CopyFolder, CopiesLinksAsLinksAsCpDoes)
{
	TempFolder tmp;
	tmp.Write("outside/real.txt", "real");
	tmp.Write("src/a.txt", "a");
	tmp.Write("src/sub/z.txt", "z");
	String src = tmp / "src";
	ASSERT_EQ(symlink((tmp / "outside").c_str(), (src + "/folder-link").c_str()), 0);
	ASSERT_EQ(symlink("../outside/real.txt", (src + "/sub/file-link").c_str()), 0);
	ASSERT_EQ(symlink("nowhere", (src + "/dangling").c_str()), 0);
	String mine = tmp.Folder("mine"), theirs = tmp.Folder("theirs");
	// A regular file already stands where the dangling link goes, and the copy must replace it
	// with the link.
	tmp.Write("mine/dangling", "a file that the link replaces");
	ASSERT_TRUE(CopyFolder(src.c_str(), mine.c_str()));
	// "cp -R" with "/." copies the contents of src into theirs. "diff --no-dereference" then
	// compares links as links, so a link that had been followed would show as a difference.
	ASSERT_EQ(system(("cp -R '" + src + "/.' '" + theirs + "'").c_str()), 0);
	EXPECT_EQ(system(("diff -r --no-dereference '" + mine + "' '" + theirs + "'").c_str()), 0);
	// The stored target "../outside/real.txt" is kept as written rather than made absolute;
	// GetSymLinkPath reports it joined to the link's folder.
	EXPECT_EQ(GetSymLinkPath(mine + "/sub/file-link"), mine + "/sub/../outside/real.txt");
	// Copying must leave alone whatever the links point to.
	EXPECT_EQ(Describe(tmp / "outside"), "real.txt=real\n");
}

TEST(CopyFolder, NeverWritesThroughALinkInTheDestination)
{
	struct Row {
		const char* what;
		const char* source; // a file "x" or a folder "x/" with a file in it
	} rows[] = {
		{"a file over a link to a file outside", "x"},
		{"a folder over a link to a folder outside", "x/"},
	};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.what);
		TempFolder tmp;
		tmp.Write("outside/x", "keep");
		tmp.Write("outside/dir/keep", "keep");
		if(String(r.source) == "x")
			tmp.Write("src/x", "evil");
		else
			tmp.Write("src/x/new.txt", "evil");
		String dst = tmp.Folder("dst");
		// dst/x is a link, to a file or to a folder outside the tree, sitting at the name the
		// source wants to write.
		ASSERT_EQ(symlink(String(r.source) == "x" ? (tmp / "outside/x").c_str() : (tmp / "outside/dir").c_str(),
		                  (dst + "/x").c_str()),
		          0);
		// errno is cleared so that a value left over from earlier calls cannot satisfy the ELOOP
		// check.
		errno = 0;
		EXPECT_FALSE(CopyFolder((tmp / "src").c_str(), dst.c_str()));
		EXPECT_EQ(errno, ELOOP);
		// The entries outside keep their content, and no new.txt appears in the linked folder.
		EXPECT_EQ(Describe(tmp / "outside"), "dir/\ndir/keep=keep\nx=keep\n");
	}
}

TEST(CopyFolder, EverySystemCallThatFailsIsReportedAndNoFileIsLeftHalfWritten)
{
	using fw::testing::CountSysCalls;
	using fw::testing::Fault;
	using fw::testing::SysCall;
	using fw::testing::SysFault;
	TempFolder tmp;
	tmp.Write("src/a.txt", "new a, longer than the old one");
	tmp.Write("src/sub/b.txt", "new b");
	tmp.Write("src/sub/deeper/c.txt", "new c");
	symlink("a.txt", (tmp / "src/link").c_str());
	const String src = tmp / "src", dst = tmp / "dst";
	// reset gives dst older versions of a.txt and sub/b.txt plus mine.txt, so every run starts
	// from the same mixed tree.
	auto reset = [&] {
		DeleteFolderDeep(dst);
		tmp.Write("dst/a.txt", "old a");
		tmp.Write("dst/sub/b.txt", "old b");
		tmp.Write("dst/mine.txt", "mine");
	};
	reset();
	const String before = Describe(dst);
	ASSERT_TRUE(CopyFolder(src.c_str(), dst.c_str()));
	const String wanted = Describe(dst);
	reset();
	// This counts every system call of one full copy; the loop then injects each fault kind at
	// each call position n in turn.
	const int calls = CountSysCalls([&] { CopyFolder(src.c_str(), dst.c_str()); });
	for(Fault fault : {Fault::Eio, Fault::Enospc, Fault::Eintr, Fault::Short})
		for(int n = 1; n <= calls; n++) {
			SCOPED_TRACE(String(fw::testing::FaultName(fault)) + " at call " + std::to_string(n));
			reset();
			bool ok;
			{
				SysFault f(SysCall::Any, n, fault);
				ok = CopyFolder(src.c_str(), dst.c_str());
			}
			String after = Describe(dst);
			// A run that reports success must reach the same tree as the clean run; a failed run
			// may stop anywhere.
			if(ok) {
				EXPECT_EQ(after, wanted);
			}
			// Each file holds its old content or its new one; temporaries would show.
			for(size_t at = 0, end; at < after.size(); at = end + 1) {
				end = after.find('\n', at);
				String line = after.substr(at, end - at + 1);
				EXPECT_TRUE(before.find(line) != String::npos || wanted.find(line) != String::npos) << line;
			}
			// The loop stops after the first failing run, so one broken step does not produce a
			// message for every later call and fault.
			if(::testing::Test::HasFailure())
				return;
		}
}
