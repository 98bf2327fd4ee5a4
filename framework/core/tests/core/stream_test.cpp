/*
 * Tests the file streams: FileAppend always writes at the end of a file and creates it when it is
 * missing, FileIn reads, and CopyStream moves what is left of one stream into another. Failed
 * opens and failed writes show through IsOpen and IsError.
 */
#include <framework/core/Stream.h>

#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace fw;
using fw::testing::ReadBack;
using fw::testing::TempFolder;

TEST(Stream, AppendCreatesThenWritesAtTheEnd)
{
	TempFolder tmp;
	String p = tmp / "log";
	{
		FileAppend out(p);
		ASSERT_TRUE(out.IsOpen());
		out.Put("one");
	}
	FileAppend out(p);
	// Reopening starts at the end: 3 is the length of "one".
	EXPECT_EQ(out.GetPos(), 3);
	// The embedded NUL is written too, since the String is built with an explicit length of 4.
	out.Put(String("\0two", 4));
	out.Close();
	EXPECT_FALSE(out.IsError());
	EXPECT_EQ(ReadBack(p), String("one\0two", 7));
}

TEST(Stream, CopyStreamCopiesWhatIsLeft)
{
	TempFolder tmp;
	String data(200000, 'x');
	// A zero byte in the middle shows that copying does not stop at NUL.
	data[123456] = '\0';
	String src = tmp.Write("src", data);
	String dst = tmp.Write("dst", "head:");
	FileIn in(src);
	FileAppend out(dst);
	char first[10];
	ASSERT_EQ(in.Get(first, 10), 10u);
	EXPECT_EQ(in.GetLeft(), 200000 - 10);
	EXPECT_EQ(CopyStream(out, in, in.GetLeft()), 200000 - 10);
	EXPECT_EQ(in.GetLeft(), 0);
	out.Close();
	EXPECT_EQ(ReadBack(dst), "head:" + data.substr(10));
}

TEST(Stream, FailuresAreReported)
{
	TempFolder tmp;
	EXPECT_FALSE(FileIn(tmp / "missing").IsOpen());
	EXPECT_FALSE(FileIn(tmp.Path()).IsOpen()); // a folder is no file
	EXPECT_FALSE(FileAppend(tmp / "no/such").IsOpen());

	// /dev/full opens, but every write to it fails.
	FileAppend full("/dev/full");
	ASSERT_TRUE(full.IsOpen());
	full.Put("x");
	EXPECT_TRUE(full.IsError());
	// A default FileStream has no file, so any write sets the error.
	FileStream closed;
	closed.Put("x");
	EXPECT_TRUE(closed.IsError());
}
