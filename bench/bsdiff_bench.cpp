// Times MakeBinaryPatch against /usr/bin/bsdiff and ApplyBinaryPatch against
// /usr/bin/bspatch, in the same run, and prints the ratios of wall time, CPU
// time and peak memory. The rows:
//   - gcc's cc1 to cc1plus (the largest related programs on the machine), made
//     and applied, when gcc's back ends are installed;
//   - a program of about 16 MB and its next release, compiled here from
//     generated C as the compatibility test does, made and applied;
//   - 1 MB and 16 MB of zero bytes with 5 bytes inserted in the middle. The
//     reference's time grows with the square of the run's length (it gave up
//     after ten minutes on 16 MB), so it runs on the 1 MB row only; ours runs on
//     both and the row prints how far its time is from linear;
//   - periodic data (periods 2, 3, 4, 7, 64 and 4096) of 64 KB and 256 KB with
//     5 bytes inserted in the middle, made.
// cc1 to cc1plus is also applied on one core: both sides are held to CPU 0, as
// taskset -c 0 holds them (or to the core that BSDIFF_BENCH_CORE names).
//
//   bsdiff_bench [ROUNDS]            all rows (default 3 rounds)
//   bsdiff_bench OLD NEW [ROUNDS]    one pair of files
//
// Every run is a program of its own (ours is this program again, started with
// --make or --apply), so that its peak resident size is its own; the fastest of
// the rounds counts, the slowest is printed beside it as the spread. Applying is
// quick and so noisier: it gets three times the rounds.
#include <Talvex/bsdiff/Patch.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glob.h>
#include <iterator>
#include <random>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Measure {
	double seconds = 1e300, slowest = 0; // wall time
	double cpuSeconds = 1e300;           // user and system time
	long peakKb = 0;
	bool ok = true;
	bool ran = false;
};

// The core that one-core rows run on: 0, or BSDIFF_BENCH_CORE where another
// timing run holds core 0.
int OneCore()
{
	const char* core = std::getenv("BSDIFF_BENCH_CORE");
	return core ? std::max(0, std::atoi(core)) : 0;
}

// Runs `work` in a child process, on one core alone when `oneCore`; its wall
// time and peak resident size.
void RunChild(const std::function<int()>& work, Measure& m, bool oneCore = false)
{
	const auto start = std::chrono::steady_clock::now();
	const pid_t pid = fork();
	if(pid == 0) {
		cpu_set_t one;
		CPU_ZERO(&one);
		CPU_SET(OneCore(), &one);
		if(oneCore && sched_setaffinity(0, sizeof one, &one) != 0)
			_exit(126);
		_exit(work());
	}
	int status = 0;
	rusage usage{};
	m.ran = true;
	if(pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
		m.ok = false;
		return;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	m.ok = m.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
	m.seconds = std::min(m.seconds, seconds);
	m.slowest = std::max(m.slowest, seconds);
	const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
	m.cpuSeconds = std::min(m.cpuSeconds, cpu);
	m.peakKb = std::max(m.peakKb, usage.ru_maxrss);
}

int Exec(const char* tool, const std::string& a, const std::string& b, const std::string& c)
{
	execl(tool, tool, a.c_str(), b.c_str(), c.c_str(), static_cast<char*>(nullptr));
	return 127;
}

int Exec(const char* tool, const char* mode, const std::string& a, const std::string& b, const std::string& c)
{
	execl(tool, tool, mode, a.c_str(), b.c_str(), c.c_str(), static_cast<char*>(nullptr));
	return 127;
}

std::string Load(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

void Save(const std::string& path, const std::string& data)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
}

void Header()
{
	std::printf("%-32s %9s %9s %6s %6s | %8s %8s %6s | %8s %8s %6s\n", "", "wall ours", "reference", "ratio",
	            "spread", "cpu ours", "ref", "ratio", "peak MB", "ref MB", "ratio");
}

void Row(const std::string& what, const Measure& ours, const Measure& reference)
{
	if(!reference.ran) {
		std::printf("%-32s %7.3f s %9s %6s %5.0f%% | %6.3f s %8s %6s | %8.1f %8s %6s\n", what.c_str(), ours.seconds,
		            "-", "-", 100 * (ours.slowest / ours.seconds - 1), ours.cpuSeconds, "-", "-", ours.peakKb / 1024.0,
		            "-", "-");
		return;
	}
	std::printf("%-32s %7.3f s %7.3f s %6.3f %5.0f%% | %6.3f s %6.3f s %6.3f | %8.1f %8.1f %6.3f\n", what.c_str(),
	            ours.seconds, reference.seconds, ours.seconds / reference.seconds,
	            100 * (std::max(ours.slowest / ours.seconds, reference.slowest / reference.seconds) - 1), ours.cpuSeconds,
	            reference.cpuSeconds, ours.cpuSeconds / reference.cpuSeconds, ours.peakKb / 1024.0,
	            reference.peakKb / 1024.0, static_cast<double>(ours.peakKb) / static_cast<double>(reference.peakKb));
}

struct Pair {
	std::string name, oldPath, newPath;
	bool reference = true; // false where the reference would take far too long
	bool apply = true;
	bool applyOnOneCore = false;
};

// Makes (and applies) the pair on both sides; false when a result is wrong.
bool RunPair(const Pair& pair, const std::string& folder, int rounds, Measure* makeOurs = nullptr)
{
	const std::string ourPatch = folder + "/ours.patch", refPatch = folder + "/reference.patch";
	const std::string ourNew = folder + "/ours.new", refNew = folder + "/reference.new";
	Measure mo, mr, ao, ar, ao1, ar1;
	for(int round = 0; round < rounds; round++) {
		// Alternating sides, so that a change in machine load touches both.
		RunChild([&] { return Exec("/proc/self/exe", "--make", pair.oldPath, pair.newPath, ourPatch); }, mo);
		if(pair.reference)
			RunChild([&] { return Exec("/usr/bin/bsdiff", pair.oldPath, pair.newPath, refPatch); }, mr);
	}
	for(int round = 0; pair.apply && round < 3 * rounds; round++) {
		RunChild([&] { return Exec("/proc/self/exe", "--apply", pair.oldPath, ourNew, ourPatch); }, ao);
		RunChild([&] { return Exec("/usr/bin/bspatch", pair.oldPath, refNew, ourPatch); }, ar);
	}
	for(int round = 0; pair.applyOnOneCore && round < 3 * rounds; round++) {
		RunChild([&] { return Exec("/proc/self/exe", "--apply", pair.oldPath, ourNew, ourPatch); }, ao1, true);
		RunChild([&] { return Exec("/usr/bin/bspatch", pair.oldPath, refNew, ourPatch); }, ar1, true);
	}
	const std::string expected = Load(pair.newPath), patch = Load(ourPatch);
	bool good = mo.ok && mr.ok;
	std::string checks = "patch " + std::to_string(patch.size()) + " bytes";
	if(pair.reference) {
		const bool same = patch == Load(refPatch);
		checks += same ? ", identical to the reference's" : ", DIFFERENT from the reference's";
		good = good && same;
	}
	if(pair.apply) {
		const bool rebuilt = ao.ok && ar.ok && ao1.ok && ar1.ok && Load(ourNew) == expected && Load(refNew) == expected;
		checks += rebuilt ? ", both rebuild the new file" : ", NOT REBUILT";
		good = good && rebuilt;
	}
	Row("make: " + pair.name, mo, mr);
	if(pair.apply)
		Row("apply: " + pair.name, ao, ar);
	if(pair.applyOnOneCore)
		Row("apply, 1 core: " + pair.name, ao1, ar1);
	std::printf("%-32s %s\n", "", checks.c_str());
	if(makeOurs)
		*makeOurs = mo;
	for(const std::string& f : {ourPatch, refPatch, ourNew, refNew})
		std::remove(f.c_str());
	return good;
}

// C source of the functions [from, to) of a program; `variant` 1 changes some
// constants, drops a few functions and adds others, as a new release would.
std::string ProgramPart(int from, int to, int variant, std::string& calls, std::string& declarations)
{
	std::string source = "#include <stdio.h>\n";
	for(int i = from; i < to; i++) {
		std::mt19937 rng(static_cast<unsigned>(i));
		const unsigned a = rng() % 1000, b = rng() % 7 + 1, c = rng() % 99, d = rng() % 50 + 2, e = rng() % 1000000;
		if(variant == 1 && i % 211 == 17)
			continue; // removed in the new release
		if(variant == 1 && i % 173 == 3)
			source += "int g" + std::to_string(i) + "(int x){return printf(\"added %d\\n\", x * " + std::to_string(i) +
			          ");}\n";
		const bool changed = variant == 1 && i % 37 == 5;
		source += "int f" + std::to_string(i) + "(int x){int y=x*" + std::to_string(changed ? a + 1 : a) +
		          ";for(int i=0;i<x;i++){y^=(y<<" + std::to_string(b) + ")+i*" + std::to_string(c) + ";if(y%" +
		          std::to_string(d) + "==0)y+=printf(\"%d\", i);}return y+" + std::to_string(e) + ";}\n";
		if(i % 5 == 0) {
			calls += "s+=f" + std::to_string(i) + "(c);";
			declarations += "int f" + std::to_string(i) + "(int);\n";
		}
	}
	return source;
}

pid_t Spawn(const std::vector<std::string>& argv)
{
	std::vector<char*> args;
	for(const std::string& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	pid_t pid;
	return posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0 ? pid : -1;
}

bool Wait(pid_t pid)
{
	int status = 0;
	return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two releases of a program of `functions` functions, compiled in parts, three
// compilers at a time.
bool BuildPrograms(const std::string& folder, int functions, int parts)
{
	std::vector<std::vector<std::string>> compiles, links;
	for(int variant = 0; variant < 2; variant++) {
		const std::string name = folder + (variant ? "/new" : "/old");
		std::string calls, declarations;
		std::vector<std::string> link = {"/usr/bin/cc", "-o", name};
		for(int part = 0; part < parts; part++) {
			const std::string src = name + std::to_string(part) + ".c";
			Save(src, ProgramPart(functions * part / parts, functions * (part + 1) / parts, variant, calls, declarations));
			compiles.push_back({"/usr/bin/cc", "-O0", "-w", "-c", "-o", src + ".o", src});
			link.push_back(src + ".o");
		}
		Save(name + "-main.c", declarations + "int main(int c,char**v){int s=0;(void)v;" + calls + "return s&1;}\n");
		compiles.push_back({"/usr/bin/cc", "-O0", "-w", "-c", "-o", name + "-main.o", name + "-main.c"});
		link.push_back(name + "-main.o");
		links.push_back(link);
	}
	for(size_t i = 0; i < compiles.size(); i += 3) {
		std::vector<pid_t> running;
		for(size_t j = i; j < std::min(compiles.size(), i + 3); j++)
			running.push_back(Spawn(compiles[j]));
		bool ok = true;
		for(pid_t pid : running)
			ok = Wait(pid) && ok;
		if(!ok)
			return false;
	}
	return Wait(Spawn(links[0])) && Wait(Spawn(links[1]));
}

std::string FirstMatch(const char* pattern)
{
	glob_t found{};
	std::string path;
	if(glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0)
		path = found.gl_pathv[found.gl_pathc - 1]; // the newest version sorts last
	globfree(&found);
	return path;
}

long long FileSize(const std::string& path)
{
	struct stat info {};
	return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

} // namespace

int main(int argc, char** argv)
{
	if(argc == 5 && std::string(argv[1]) == "--make")
		return talvex::MakeBinaryPatch(argv[2], argv[3], argv[4]) ? 0 : 1;
	if(argc == 5 && std::string(argv[1]) == "--apply")
		return talvex::ApplyBinaryPatch(argv[2], argv[3], argv[4]) ? 0 : 1;
	const bool onePair = argc > 2;
	const int rounds = argc > (onePair ? 3 : 1) ? std::max(1, std::atoi(argv[onePair ? 3 : 1])) : 3;
	char folderTemplate[] = "/tmp/bsdiff-bench-XXXXXX";
	if(!mkdtemp(folderTemplate)) {
		std::perror("mkdtemp");
		return 1;
	}
	const std::string folder = folderTemplate;
	std::printf("best of %d rounds (applying: %d); spread: slowest over fastest\n", rounds, 3 * rounds);

	std::vector<Pair> pairs;
	if(onePair)
		pairs.push_back({"given pair", argv[1], argv[2]});
	else {
		const std::string cc1 = FirstMatch("/usr/lib/gcc/*/*/cc1"), cc1plus = FirstMatch("/usr/lib/gcc/*/*/cc1plus");
		if(!cc1.empty() && !cc1plus.empty())
			pairs.push_back({"cc1 to cc1plus", cc1, cc1plus, true, true, true});
		else
			std::printf("(no cc1 and cc1plus: that row is skipped)\n");
		if(BuildPrograms(folder, 75000, 6))
			pairs.push_back({"16 MB program, edited", folder + "/old", folder + "/new"});
		else
			std::printf("(the compiler failed: the program row is skipped)\n");
		const size_t mb = 1 << 20;
		Save(folder + "/zeros1", std::string(mb, '\0'));
		Save(folder + "/zeros1+5", std::string(mb / 2, '\0') + "ABCDE" + std::string(mb / 2, '\0'));
		Save(folder + "/zeros16", std::string(16 * mb, '\0'));
		Save(folder + "/zeros16+5", std::string(8 * mb, '\0') + "ABCDE" + std::string(8 * mb, '\0'));
		pairs.push_back({"zeros 1 MB, 5 inserted", folder + "/zeros1", folder + "/zeros1+5", true, false});
		pairs.push_back({"zeros 16 MB, 5 inserted", folder + "/zeros16", folder + "/zeros16+5", false, false});
		std::mt19937 rng(3);
		for(const size_t period : {2, 3, 4, 7, 64, 4096})
			for(const size_t kb : {64, 256}) {
				std::string unit(period, '\0');
				for(char& c : unit)
					c = static_cast<char>(rng());
				std::string data;
				while(data.size() < kb * 1024)
					data += unit;
				data.resize(kb * 1024);
				const std::string name = "period" + std::to_string(period) + "-" + std::to_string(kb);
				Save(folder + "/" + name, data);
				Save(folder + "/" + name + "+5", data.substr(0, data.size() / 2) + "ABCDE" + data.substr(data.size() / 2));
				pairs.push_back({"period " + std::to_string(period) + ", " + std::to_string(kb) + " KB",
				                 folder + "/" + name, folder + "/" + name + "+5", true, false});
			}
	}

	bool good = true;
	Measure zeroRuns[2];
	int zeroRow = 0;
	for(const Pair& pair : pairs) {
		if(FileSize(pair.oldPath) < 0 || FileSize(pair.newPath) < 0) {
			std::fprintf(stderr, "missing input: %s or %s\n", pair.oldPath.c_str(), pair.newPath.c_str());
			return 1;
		}
		std::printf("\n%s: old %s (%lld bytes), new %s (%lld bytes)\n", pair.name.c_str(), pair.oldPath.c_str(),
		            FileSize(pair.oldPath), pair.newPath.c_str(), FileSize(pair.newPath));
		Header();
		const bool zeros = pair.name.rfind("zeros", 0) == 0;
		good = RunPair(pair, folder, rounds, zeros ? &zeroRuns[zeroRow++] : nullptr) && good;
	}
	if(zeroRow == 2)
		std::printf("\nzero runs: 16 MB takes %.1f times as long as 1 MB (linear: 16; the reference's square: 256)\n",
		            zeroRuns[1].seconds / zeroRuns[0].seconds);

	std::filesystem::remove_all(folder);
	return good ? 0 : 1;
}
