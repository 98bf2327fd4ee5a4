#pragma once
// Helpers for the patch tests: folder listings, whole-file I/O, bzip2 blocks,
// hand-made patches and the reference command-line tools.
#include <framework/core/String.h>
#include <framework/core/SysCalls.h>
#include <testing/Cost.h>
#include <testing/TempFolder.h>

#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace patchtest {

using fw::String;

using fw::testing::InLimitedChild;
using fw::testing::TempFolder;

// Names of the entries in the folder, sorted.
std::vector<String> List(const TempFolder& dir);

void WriteFile(const String& path, const String& data);

// `unit` written `times` times over: periodic inputs for the sort and the search.
String Repeat(const String& unit, size_t times);
std::optional<String> ReadFile(const String& path);

// One bzip2 stream; block size 9 as the writer uses, or smaller (any is valid).
String Compress(const String& data, int blockSize = 9);
std::optional<String> Decompress(const String& stream);

struct Triple {
	int diff, extra, step;
	bool operator==(const Triple&) const = default;
};

// The parts of a patch file, as found in it.
struct PatchParts {
	int controlLength = 0, diffLength = 0, newSize = 0;
	std::vector<Triple> triples;
	String diff, extra;
};
std::optional<PatchParts> ParsePatch(const String& patch);

// A patch built from its parts; the lengths in the header are those of the streams.
String BuildPatch(int newSize, const std::vector<Triple>& triples, const String& diff, const String& extra,
                  int blockSize = 9);
String Header(int controlLength, int diffLength, int newSize);

String RandomBytes(std::mt19937& rng, size_t length, int alphabet = 256);

// While alive, files of this process cannot grow past `bytes`: a write beyond
// fails with EFBIG, as on a full disk.
class FileSizeLimit {
public:
	explicit FileSizeLimit(long bytes);
	~FileSizeLimit();

private:
	long previousSoft, previousHard;
	void (*previousHandler)(int);
};

// While alive, the process seems to have four cores (or as many as it has, when
// more), through framework/core's system-call table: the patch functions start
// their worker threads even on one core.
class FourCores {
public:
	FourCores();
	~FourCores();
	FourCores(const FourCores&) = delete;
	FourCores& operator=(const FourCores&) = delete;

private:
	int (*previous)(pid_t, size_t, cpu_set_t*);
};

// Runs a program with arguments (no shell); its exit code, or -1.
int Run(const std::vector<String>& argv);
inline const char* kReferenceDiff = "/usr/bin/bsdiff";
inline const char* kReferencePatch = "/usr/bin/bspatch";

} // namespace patchtest
