#pragma once
// The whole road of a synchronisation on real trees below the test's folder: scan
// "master" and the secondary, compare, save and load the list, write the numbered
// source files and apply the loaded list to "copy" (a copy of "secondary" made by
// cp -a before the first pass), and the checks of the result with the tools a user
// trusts: diff -r and rsync's dry run.
#include "temp_folder_fixture.h"

namespace talvex::testing {

class TreeSyncTest : public TempFolderTest {
protected:
	// One pass: false when the apply fails (its message in `loaded.lastError`).
	bool Sync(int flags = 0);
	// What diff -r --no-dereference reports between the master and the copy ("" when
	// they are equal).
	String Differences();
	// What rsync -ani --delete would still do from the master to the copy ("" when
	// nothing). Folder times are left out: a synchronisation does not carry them, and
	// every change inside a folder moves its time.
	String RsyncChanges();

	FolderDiff diff, loaded;
	bool masterScanned = false;
	std::vector<String> masterErrors;
};

} // namespace talvex::testing
