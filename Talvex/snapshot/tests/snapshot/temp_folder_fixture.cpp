/*
 * Implements the temporary-folder fixture. SetUp sets TZ=UTC before making the folder, and
 * TearDown undoes both in reverse order. Every helper takes a path relative to `root`. WriteFile
 * and MakeFolder create any missing parents and then pin the times through SetTime, so tests see
 * the same times on every run.
 */
#include "temp_folder_fixture.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <utime.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace talvex::testing {

void TempFolderTest::SetUp()
{
	utc = std::make_unique<fw::testing::ScopedEnv>("TZ", "UTC");
	// The C library caches the time zone; tzset makes it reread TZ so local times come out as UTC.
	tzset();
	folder = std::make_unique<fw::testing::TempFolder>();
	root = folder->Path();
}

void TempFolderTest::TearDown()
{
	folder.reset(); // protected files are opened up and removed with the folder
	utc.reset();
	tzset(); // the time zone the process had before the test
}

// For example, Path("a/b") is root + "/a/b".
String TempFolderTest::Path(const String& rel) const { return rel.empty() ? root : root + "/" + rel; }

void TempFolderTest::SetTime(const String& rel, long mtime)
{
	// Sets both access and write time to `mtime`.
	utimbuf t{mtime, mtime};
	ASSERT_EQ(utime(Path(rel).c_str(), &t), 0) << rel;
}

void TempFolderTest::WriteFile(const String& rel, const String& data, long mtime)
{
	std::error_code error;
	// For a name directly below root the parent is root itself, which exists, so no error arises.
	std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path(), error);
	ASSERT_FALSE(error) << rel << ": " << error.message();
	std::ofstream out(Path(rel), std::ios::binary);
	out << data;
	out.close();
	// The stream is checked after close so that a failed flush on close also fails the test.
	ASSERT_TRUE(out) << rel << ": not written";
	SetTime(rel, mtime);
}

void TempFolderTest::MakeFolder(const String& rel, long mtime)
{
	std::error_code error;
	std::filesystem::create_directories(Path(rel), error);
	ASSERT_FALSE(error) << rel << ": " << error.message();
	SetTime(rel, mtime);
}

String TempFolderTest::ReadFile(const String& rel) const
{
	std::ifstream in(Path(rel), std::ios::binary);
	std::stringstream ss;
	// When the file cannot be opened no characters are copied, so the result is "".
	ss << in.rdbuf();
	return ss.str();
}

void WithoutPermissionOverride(const std::function<void()>& run)
{
	__user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0}; // 0: this thread
	// Version 3 uses two data words, for capabilities 0–31 and 32–63; both DAC capabilities sit in
	// the first, so only reduced[0] changes.
	__user_cap_data_struct saved[2] = {}, reduced[2];
	ASSERT_EQ(syscall(SYS_capget, &header, saved), 0);
	std::copy(saved, saved + 2, reduced);
	// Only the effective set is cleared; the permitted set stays, which is what lets the capset
	// below raise them again.
	reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
	ASSERT_EQ(syscall(SYS_capset, &header, reduced), 0);
	run();
	ASSERT_EQ(syscall(SYS_capset, &header, saved), 0);
}

std::vector<String> Listing(const FolderSnapshot& s)
{
	std::vector<String> r;
	for(const SnapshotEntry& e : s.entries)
		r.push_back(e.relFolder + "|" + e.name + "|" + (e.isFolder ? "d" : "f"));
	return r;
}

std::vector<String> Listing(const FolderDiff& d)
{
	std::vector<String> r;
	for(const DiffEntry& e : d.entries)
		r.push_back(String(1, e.action) + " " + e.relFolder + "|" + e.name + (e.isFolder ? "/" : ""));
	return r;
}

} // namespace talvex::testing
