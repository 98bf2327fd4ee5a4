#include <platform/Shell.h>

#include <gio/gio.h>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Frees a GLib-allocated text or object when the scope ends.
struct GCharPtr {
	char* p = nullptr;
	~GCharPtr() { g_free(p); }
};

template <class T>
struct GObjectPtr {
	T* p = nullptr;
	~GObjectPtr() { if(p) g_object_unref(p); }
};

// The child is not waited for by the caller, but someone must collect its exit status or
// it stays a zombie for as long as this process lives.
void ReapInBackground(pid_t pid)
{
	try {
		std::thread([pid] {
			int status;
			while(waitpid(pid, &status, 0) < 0 && errno == EINTR) {
			}
		}).detach();
	}
	catch(...) {
		// No thread to spare: the program runs all the same, only its status is not collected.
	}
}

} // namespace

bool LaunchDefaultApplication(const fw::String& path)
{
	if(path.empty())
		return false;
	GObjectPtr<GFile> file{g_file_new_for_path(path.c_str())};
	if(!g_file_query_exists(file.p, nullptr))
		return false;
	GCharPtr uri{g_file_get_uri(file.p)};
	GError* error = nullptr;
	bool launched = g_app_info_launch_default_for_uri(uri.p, nullptr, &error);
	if(error)
		g_error_free(error);
	return launched;
}

fw::String DefaultApplicationExecutable(const fw::String& path)
{
	// Only the name is looked at: the association belongs to the extension, as on the
	// system this interface comes from, not to whatever the file happens to hold.
	GCharPtr type{g_content_type_guess(path.c_str(), nullptr, 0, nullptr)};
	if(!type.p)
		return fw::String();
	GObjectPtr<GAppInfo> app{g_app_info_get_default_for_type(type.p, FALSE)};
	if(!app.p)
		return fw::String();
	const char* executable = g_app_info_get_executable(app.p);
	if(!executable || !*executable)
		return fw::String();
	GCharPtr full{g_find_program_in_path(executable)};
	return full.p ? fw::String(full.p) : fw::String();
}

bool StartProgram(const fw::String& program, const fw::String& argument)
{
	if(program.empty())
		return false;
	fw::String programArg = program;
	fw::String documentArg = argument;
	char* argv[] = {programArg.data(), documentArg.data(), nullptr};

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addclosefrom_np(&actions, 3);
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t none;
	sigemptyset(&none);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

	pid_t pid = 0;
	int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	if(rc != 0)
		return false;
	ReapInBackground(pid);
	return true;
}

} // namespace platform
