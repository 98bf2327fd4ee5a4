// Every test program runs in a session folder of its own: HOME, the XDG folders and
// TMPDIR point into it, so that GTK, dconf, openbox, Chromium and trash-cli write nothing
// into the user's home, and what a test leaves in its temporary folders goes with the
// session. The folder is removed when the program ends; one whose program was killed
// (a CTest timeout) is removed when the next test program starts.
#include <framework/core/FileSystem.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace fw::testing {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "talvex-session-";
// Set for the test program's children, which share its session.
constexpr const char* kMarker = "TALVEX_TEST_SESSION";

bool ProcessExists(pid_t pid)
{
	return kill(pid, 0) == 0 || errno == EPERM;
}

// Removes `folder` with its content, opening up write-protected folders on the way
// (links are left alone, so nothing outside it changes).
void RemoveFolder(const fs::path& folder)
{
	std::error_code ignored;
	fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
	std::error_code ec;
	for(fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
	    !ec && it != end; it.increment(ec))
		if(!it->is_symlink(ignored) && it->is_directory(ignored))
			fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
	DeleteFolderDeep(folder.string());
}

// The session folders in `parent` of this user's test programs that have ended.
void RemoveAbandonedSessions(const fs::path& parent)
{
	std::error_code ec;
	for(fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
		const std::string name = it->path().filename().string();
		if(name.rfind(kPrefix, 0) != 0)
			continue;
		const pid_t pid = atoi(name.c_str() + strlen(kPrefix));
		struct stat st;
		if(pid <= 0 || lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
			continue;
		if(!ProcessExists(pid))
			RemoveFolder(it->path());
	}
}

class Session {
public:
	Session()
	{
		if(getenv(kMarker))
			return;
		std::error_code ec;
		fs::path parent = fs::temp_directory_path(ec);
		if(ec || parent.empty())
			parent = "/tmp";
		RemoveAbandonedSessions(parent);
		std::string templ = (parent / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
		if(!mkdtemp(templ.data()))
			return; // the tests then run with the environment they were given
		root = templ;
		owner = getpid();
		// Open to other users as /tmp is, for the tests that run a part as another user.
		chmod(root.c_str(), 0755);
		const fs::path home = root / "home";
		const fs::path tmp = root / "tmp";
		const fs::path runtime = root / "runtime";
		for(const fs::path& p : {home / ".config", home / ".cache", home / ".local/share", home / ".local/state", tmp, runtime})
			fs::create_directories(p, ec);
		chmod(tmp.c_str(), 01777);
		chmod(runtime.c_str(), 0700);
		setenv("HOME", home.c_str(), 1);
		setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
		setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
		setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
		setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
		setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
		setenv("TMPDIR", tmp.c_str(), 1);
		setenv(kMarker, root.c_str(), 1);
	}

	~Session()
	{
		// A forked child that exits (a death test, a part run as another user) leaves the
		// session to its parent.
		if(!root.empty() && getpid() == owner)
			RemoveFolder(root);
	}

	Session(const Session&) = delete;
	Session& operator=(const Session&) = delete;

private:
	fs::path root;
	pid_t owner = 0;
};

Session session;

} // namespace

} // namespace fw::testing
