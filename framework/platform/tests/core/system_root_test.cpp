#include <framework/platform/SystemRoot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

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

TEST(SystemRoot, ReadsMountsWithEscapedBlanks)
{
	fs::path dir = fs::temp_directory_path() / ("mounts-" + std::to_string(getpid()));
	fs::create_directories(dir / "proc/self");
	std::ofstream(dir / "proc/self/mounts")
		<< "/dev/sda1 / ext4 rw 0 0\n"
		<< "tmpfs /run/my\\040disk tmpfs rw 0 0\n"
		<< "broken\n";
	platform::ScopedSystemRoot root(dir.string());
	auto mounts = platform::ReadMounts();
	ASSERT_EQ(mounts.size(), 2u);
	EXPECT_EQ(mounts[0].source, "/dev/sda1");
	EXPECT_EQ(mounts[0].mountPoint, "/");
	EXPECT_EQ(mounts[1].mountPoint, "/run/my disk");
	EXPECT_EQ(mounts[1].type, "tmpfs");
	fs::remove_all(dir);
}
