#pragma once
// Runs a piece of a test as another user, so that permission checks are really made
// when the suite runs as root.
#include <functional>
#include <sys/types.h>

namespace fw::testing {

// The user and group "nobody" that OtherUser runs as.
constexpr uid_t otherUid = 65534;
constexpr gid_t otherGid = 65534;

// True when this process may switch users (it runs as root).
bool CanRunAsOtherUser();

// Runs `body` in a child process as otherUid / otherGid and returns what it returned;
// false as well when the child cannot switch or dies. The child shares nothing
// with the test's memory afterwards: report through files or the result.
bool RunAsOtherUser(const std::function<bool()>& body);

} // namespace fw::testing
