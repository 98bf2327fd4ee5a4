/*
 * Checks that ReadMounts parses the mounts list under a scoped system root. An escaped blank
 * written as \040 in a mount point becomes a space, and a line with too few fields is dropped,
 * leaving two entries.
 */
#include <framework/platform/SystemRoot.h>
#include <framework/platform/linux/Mounts.h>

#include <testing/TempFolder.h>

#include <gtest/gtest.h>

TEST(Mounts, ReadsEntriesWithEscapedBlanks)
{
	fw::testing::TempFolder root;
	root.Write("proc/self/mounts", "/dev/sda1 / ext4 rw 0 0\n"
	                               "tmpfs /run/my\\040disk tmpfs rw 0 0\n"
	                               "broken\n");
	platform::ScopedSystemRoot scoped(root.Path());
	auto mounts = platform::ReadMounts();
	ASSERT_EQ(mounts.size(), 2u);
	EXPECT_EQ(mounts[0].source, "/dev/sda1");
	EXPECT_EQ(mounts[0].mountPoint, "/");
	EXPECT_EQ(mounts[1].mountPoint, "/run/my disk");
	EXPECT_EQ(mounts[1].type, "tmpfs");
}
