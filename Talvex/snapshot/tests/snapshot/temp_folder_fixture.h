#pragma once
// A temporary folder per test, with helpers that write files and folders with fixed
// write times, so that results do not depend on the clock or the time zone.
#include <Talvex/snapshot/FolderDiff.h>
#include <testing/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace talvex::testing {

// 7 March 2009, 14:05:09 UTC; tests run with TZ=UTC, so this is also the local time.
constexpr long kBaseTime = 1236434709;

class TempFolderTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Absolute path of a name below the temporary folder ("" gives the folder itself).
	String Path(const String& rel = "") const;
	// Writes a file (its folders created as needed) and sets its write time.
	void WriteFile(const String& rel, const String& data, long mtime = kBaseTime);
	void MakeFolder(const String& rel, long mtime = kBaseTime);
	void SetTime(const String& rel, long mtime);
	String ReadFile(const String& rel) const;

	String root;

private:
	std::unique_ptr<fw::testing::TempFolder> folder;
};

// Runs `run` with root's overrides of file permissions (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH) off for the calling thread, so that mode bits bind as they do for
// a normal user; for a normal user it just runs `run`.
void WithoutPermissionOverride(const std::function<void()>& run);

// Entries as "relFolder|name|f" ('f' file, 'd' folder) in list order, for compact checks.
std::vector<String> Listing(const FolderSnapshot& s);
std::vector<String> Listing(const FolderDiff& d); // "action relFolder|name"

} // namespace talvex::testing
