#include <framework/platform/Shell.h>

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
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
	~GObjectPtr()
	{
		if(p)
			g_object_unref(p);
	}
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

// "NAME=value", as env takes it before the program.
bool IsAssignment(const char* word)
{
	const char* equals = std::strchr(word, '=');
	return equals && equals != word && std::memchr(word, '/', static_cast<size_t>(equals - word)) == nullptr;
}

// The program of a desktop entry's command line that can be started with the document as
// its one argument: the first word after an "env NAME=value ..." prefix, provided nothing
// but options and field codes (%f, %U, ...) follows it. Otherwise the document alone would
// not reach the application, and an interpreter ("sh -c '...' %f", "python3 app.py %f")
// would take the document for its script and run it: "".
fw::String ProgramOfCommandLine(const char* commandLine)
{
	int argc = 0;
	char** argv = nullptr;
	if(!commandLine || !g_shell_parse_argv(commandLine, &argc, &argv, nullptr))
		return fw::String();
	fw::String program;
	int i = 0;
	if(i < argc) {
		GCharPtr name{g_path_get_basename(argv[i])};
		if(std::strcmp(name.p, "env") == 0)
			for(i++; i < argc && IsAssignment(argv[i]); i++) {
			}
	}
	if(i < argc && argv[i][0] != '-') {
		program = argv[i];
		for(int k = i + 1; k < argc; k++)
			if(argv[k][0] != '-' && argv[k][0] != '%') {
				program.clear();
				break;
			}
	}
	g_strfreev(argv);
	return program;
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
	const fw::String executable = ProgramOfCommandLine(g_app_info_get_commandline(app.p));
	if(executable.empty())
		return fw::String();
	GCharPtr full{g_find_program_in_path(executable.c_str())};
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
