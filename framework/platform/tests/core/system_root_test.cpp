/*
 * Checks that a ScopedSystemRoot prefixes system file paths with its root while it lives, reports
 * that root without its trailing slash, and restores "/" once it is gone.
 */
#include <framework/platform/SystemRoot.h>

#include <gtest/gtest.h>

TEST(SystemRoot, RedirectsSystemFilesAndRestores)
{
	EXPECT_EQ(platform::SystemFile("/etc/x"), "/etc/x");
	{
		platform::ScopedSystemRoot root("/tmp/fixture/");
		EXPECT_EQ(platform::SystemFile("/etc/x"), "/tmp/fixture/etc/x");
		EXPECT_EQ(platform::SystemRoot(), "/tmp/fixture");
	}
	EXPECT_EQ(platform::SystemFile("/etc/x"), "/etc/x");
	EXPECT_EQ(platform::SystemRoot(), "/");
}
