// Times MakeBinaryPatch against /usr/bin/bsdiff and ApplyBinaryPatch against
// /usr/bin/bspatch on one pair of related executables, in the same run, and
// prints the time ratios and the peak memory of each side.
//
//   bsdiff_bench [OLD NEW [ROUNDS]]   (default: /usr/bin/cmake and /usr/bin/ctest,
//                                      two programs built from one code base; 3 rounds)
//
// Every run is a child process of its own, so that its peak resident size is its
// own; the fastest of the rounds counts. Applying is quick and so noisier: it
// gets three times the rounds.
#include <Talvex/bsdiff/Patch.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Measure {
	double seconds = 1e300;    // wall time
	double cpuSeconds = 1e300; // user and system time
	long peakKb = 0;
	bool ok = true;
};

// Runs `work` in a child process; its wall time and peak resident size.
void RunChild(const std::function<int()>& work, Measure& m)
{
	const auto start = std::chrono::steady_clock::now();
	const pid_t pid = fork();
	if(pid == 0)
		_exit(work());
	int status = 0;
	rusage usage{};
	if(pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
		m.ok = false;
		return;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	m.ok = m.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
	m.seconds = std::min(m.seconds, seconds);
	const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
	m.cpuSeconds = std::min(m.cpuSeconds, cpu);
	m.peakKb = std::max(m.peakKb, usage.ru_maxrss);
}

int Exec(const char* tool, const std::string& a, const std::string& b, const std::string& c)
{
	execl(tool, tool, a.c_str(), b.c_str(), c.c_str(), static_cast<char*>(nullptr));
	return 127;
}

std::string Load(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

void Row(const char* what, const Measure& ours, const Measure& reference)
{
	std::printf("%-12s %9.3f s %9.3f s %7.3f | %7.3f s %7.3f s %7.3f | %7.1f MB %7.1f MB %7.3f\n", what, ours.seconds,
	            reference.seconds, ours.seconds / reference.seconds, ours.cpuSeconds, reference.cpuSeconds,
	            ours.cpuSeconds / reference.cpuSeconds, ours.peakKb / 1024.0, reference.peakKb / 1024.0,
	            static_cast<double>(ours.peakKb) / static_cast<double>(reference.peakKb));
}

} // namespace

int main(int argc, char** argv)
{
	const std::string oldPath = argc > 2 ? argv[1] : "/usr/bin/cmake";
	const std::string newPath = argc > 2 ? argv[2] : "/usr/bin/ctest";
	const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
	char folderTemplate[] = "/tmp/bsdiff-bench-XXXXXX";
	if(!mkdtemp(folderTemplate)) {
		std::perror("mkdtemp");
		return 1;
	}
	const std::string folder = folderTemplate;
	const std::string ourPatch = folder + "/ours.patch", refPatch = folder + "/reference.patch";
	const std::string ourNew = folder + "/ours.new", refNew = folder + "/reference.new";

	struct stat oldInfo{}, newInfo{};
	if(stat(oldPath.c_str(), &oldInfo) != 0 || stat(newPath.c_str(), &newInfo) != 0) {
		std::fprintf(stderr, "missing input: %s or %s\n", oldPath.c_str(), newPath.c_str());
		return 1;
	}
	std::printf("old %s (%lld bytes), new %s (%lld bytes), best of %d rounds (applying: %d)\n", oldPath.c_str(),
	            static_cast<long long>(oldInfo.st_size), newPath.c_str(), static_cast<long long>(newInfo.st_size), rounds,
	            3 * rounds);

	Measure makeOurs, makeRef, applyOurs, applyRef;
	for(int round = 0; round < rounds; round++) {
		// Alternating sides, so that a change in machine load touches both.
		RunChild([&] { return talvex::MakeBinaryPatch(oldPath, newPath, ourPatch) ? 0 : 1; }, makeOurs);
		RunChild([&] { return Exec("/usr/bin/bsdiff", oldPath, newPath, refPatch); }, makeRef);
	}
	for(int round = 0; round < 3 * rounds; round++) {
		RunChild([&] { return talvex::ApplyBinaryPatch(oldPath, ourNew, refPatch) ? 0 : 1; }, applyOurs);
		RunChild([&] { return Exec("/usr/bin/bspatch", oldPath, refNew, ourPatch); }, applyRef);
	}

	const std::string expected = Load(newPath);
	const bool samePatch = makeOurs.ok && makeRef.ok && Load(ourPatch) == Load(refPatch);
	const bool rebuilt = applyOurs.ok && applyRef.ok && Load(ourNew) == expected && Load(refNew) == expected;
	std::printf("patch %lld bytes; patches identical: %s; both rebuild the new file: %s\n",
	            static_cast<long long>(Load(ourPatch).size()), samePatch ? "yes" : "NO", rebuilt ? "yes" : "NO");
	std::printf("%-12s %11s %11s %7s | %9s %9s %7s | %10s %10s %7s\n", "", "wall ours", "reference", "ratio",
	            "cpu ours", "reference", "ratio", "peak ours", "reference", "ratio");
	Row("make patch", makeOurs, makeRef);
	Row("apply patch", applyOurs, applyRef);

	for(const std::string& f : {ourPatch, refPatch, ourNew, refNew})
		std::remove(f.c_str());
	rmdir(folder.c_str());
	return samePatch && rebuilt ? 0 : 1;
}
