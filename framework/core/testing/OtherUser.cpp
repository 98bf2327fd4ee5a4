/*
 * Runs a test body in a forked child that drops its supplementary groups, then its group id, then
 * its user id. The child reports success only through its exit status.
 */
#include <framework/core/testing/OtherUser.h>

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fw::testing {

bool CanRunAsOtherUser()
{
	return geteuid() == 0;
}

bool RunAsOtherUser(const std::function<bool()>& body)
{
	pid_t child = fork();
	if(child < 0)
		return false;
	if(child == 0) {
		// Groups and the group id must change first, because once setresuid gives up root they can
		// no longer be changed.
		bool switched = setgroups(0, nullptr) == 0 && setresgid(otherGid, otherGid, otherGid) == 0 &&
		                setresuid(otherUid, otherUid, otherUid) == 0;
		_exit(switched && body() ? 0 : 1);
	}
	int status = 0;
	// A wait interrupted by a signal is retried.
	while(waitpid(child, &status, 0) < 0)
		if(errno != EINTR)
			return false;
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace fw::testing
