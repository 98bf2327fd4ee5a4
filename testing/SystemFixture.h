#pragma once
// The temporary folder and environment helpers under the names the system tests use.
#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

namespace testing_support {

using fw::testing::ScopedEnv;
using fw::testing::TempFolder;

} // namespace testing_support
