/*
 * Tests the recycle bin functions, with TrashHome placing the trash inside a temporary folder.
 * Moving a file and a whole folder adds one item each, and clearing empties the bin and succeeds
 * on an empty bin too. A missing or empty path is refused before any trash folder is created.
 */
#include <Talvex/Talvex/RecycleBin.h>

#include <testing/TrashHome.h>

#include <framework/core/FileSystem.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace fw;
using namespace talvex;
using fw::testing::ReadBack;
using fw::testing::TempFolder;
using fw::testing::TrashHome;

TEST(RecycleBin, MoveCountClear)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	EXPECT_EQ(RecycleBinItemCount(), 0);
	ASSERT_TRUE(MoveToRecycleBin(tmp.Write("one file.txt", "1").c_str()));
	EXPECT_EQ(RecycleBinItemCount(), 1);

	tmp.Write("folder/inner/a.txt", "a");
	// The folder moves whole, so its inner file lands below the trash's files folder under its old
	// relative path.
	ASSERT_TRUE(MoveToRecycleBin((tmp / "folder").c_str()));
	EXPECT_FALSE(DirectoryExists(tmp / "folder"));
	EXPECT_EQ(ReadBack(trash.Trash() + "/files/folder/inner/a.txt"), "a");
	EXPECT_EQ(RecycleBinItemCount(), 2);

	EXPECT_TRUE(ClearRecycleBin());
	EXPECT_EQ(RecycleBinItemCount(), 0);
	EXPECT_TRUE(ClearRecycleBin()); // an empty bin clears too
}

TEST(RecycleBin, MissingPathIsNotMoved)
{
	TempFolder tmp;
	TrashHome trash(tmp);
	EXPECT_FALSE(MoveToRecycleBin((tmp / "missing").c_str()));
	EXPECT_FALSE(MoveToRecycleBin(""));
	EXPECT_FALSE(DirectoryExists(trash.Trash())); // the trash was not even prepared
}
