#pragma once
// A temporary folder per test, with helpers that write files and folders with fixed
// write times, so that results do not depend on the clock or the time zone.
#include <Talvex/snapshot/FolderDiff.h>
#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <memory>

namespace talvex::testing {

// 7 March 2009, 14:05:09 UTC; each test runs with TZ=UTC, so this is also the local time.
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
	std::unique_ptr<fw::testing::ScopedEnv> utc;
};

// Runs `run` with root's overrides of file permissions (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH) off for the calling thread, so that mode bits bind as they do for
// a normal user; for a normal user it just runs `run`.
void WithoutPermissionOverride(const std::function<void()>& run);

// Every field of an entry, in declaration order, so that two entries compare whole.
inline auto Fields(const SnapshotEntry& e)
{
	return std::make_tuple(e.relFolder, e.name, e.isFolder, e.length, AsString(e.time), e.id);
}
inline auto Fields(const DiffEntry& e)
{
	return std::make_tuple(e.action, e.isFolder, e.relFolder, e.name, e.idMaster, e.idSecondary,
	                       AsString(e.timeMaster), AsString(e.timeSecondary), e.lengthMaster, e.lengthSecondary);
}

// Two snapshots or two difference lists hold the same entries, field by field, in order.
template <class List>
void ExpectSameEntries(const List& a, const List& b)
{
	ASSERT_EQ(a.entries.size(), b.entries.size());
	for(size_t i = 0; i < a.entries.size(); i++)
		EXPECT_EQ(Fields(a.entries[i]), Fields(b.entries[i])) << "entry " << i;
}

// Entries as "relFolder|name|f" ('f' file, 'd' folder) in list order, for compact checks.
std::vector<String> Listing(const FolderSnapshot& s);
std::vector<String> Listing(const FolderDiff& d); // "action relFolder|name"

} // namespace talvex::testing
