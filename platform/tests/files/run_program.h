#pragma once
// Runs a program with an argument vector (no shell, so paths need no quoting), in a
// given folder, feeding it `input`; gives what it wrote to stdout and its exit code.
#include <framework/core/String.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fw::testing {

struct ProgramResult {
	String output;
	int exitCode = -1;
};

inline ProgramResult RunProgram(const std::vector<String>& argv, const String& folder = "",
                                const String& input = "")
{
	int in[2], out[2];
	ProgramResult result;
	if(pipe(in) != 0 || pipe(out) != 0)
		return result;
	pid_t pid = fork();
	if(pid == 0) {
		dup2(in[0], 0);
		dup2(out[1], 1);
		close(in[1]);
		close(out[0]);
		if(!folder.empty() && chdir(folder.c_str()) != 0)
			_exit(127);
		std::vector<char*> args;
		for(const String& a : argv)
			args.push_back(const_cast<char*>(a.c_str()));
		args.push_back(nullptr);
		execvp(args[0], args.data());
		_exit(127);
	}
	close(in[0]);
	close(out[1]);
	if(write(in[1], input.data(), input.size()) < 0) {}
	close(in[1]);
	char buffer[4096];
	ssize_t n;
	while((n = read(out[0], buffer, sizeof buffer)) > 0)
		result.output.append(buffer, size_t(n));
	close(out[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

} // namespace fw::testing
