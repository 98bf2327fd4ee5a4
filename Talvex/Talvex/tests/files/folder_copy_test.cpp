#include <Talvex/Talvex/FolderCopy.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace fw;
using namespace talvex;
using fw::testing::ReadBack;
using fw::testing::TempFolder;

namespace {

// Every entry below `folder` as "relative/path" (folders end in "/") with file content.
String Describe(const String& folder, const String& relative = "")
{
	String out;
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
	EXPECT_NE(Describe(dst).find("empty/"), String::npos);
}

TEST(CopyFolder, ReplacesSameNamesAndKeepsEverythingElse)
{
	TempFolder tmp;
	tmp.Write("src/f.txt", "new");
	tmp.Write("src/sub/g.txt", "new g");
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
	EXPECT_TRUE(CopyFolder((tmp / "missing").c_str(), dst.c_str()));
	EXPECT_EQ(Describe(dst), "");
}

TEST(CopyFolder, StopsAtTheFirstFailure)
{
	struct Row { const char* why; void (*breakIt)(const TempFolder&); };
	const Row rows[] = {
		{"a file that cannot be copied",
		 [](const TempFolder& t) { symlink("nowhere", (t / "src/b/bad").c_str()); }},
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
	EXPECT_FALSE(CopyFolder((tmp / "src").c_str(), inside.c_str()));
	EXPECT_FALSE(CopyFolder((tmp / "src").c_str(), (tmp / "src/").c_str()));
	EXPECT_EQ(Describe(inside), "");
}
