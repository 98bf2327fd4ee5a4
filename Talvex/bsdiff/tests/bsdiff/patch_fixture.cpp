/*
 * Helpers shared by the patch tests: files in temporary folders, bzip2 through libbz2, random
 * data, and scoped guards that lower the file size limit or make the code under test see four
 * cores. ParsePatch and BuildPatch read and write one layout: a 32-byte header of the magic
 * "BSDIFF40" and three 8-byte numbers (control length, diff length, new size), then the compressed
 * control, diff and extra streams. Run starts a program and waits for its exit code.
 */
#include "PatchFixture.h"

#include <Talvex/bsdiff/Patch.h>

#include <algorithm>
#include <bzlib.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace patchtest {

// Sorted, so a folder's listing compares equal whatever order the directory yields.
std::vector<String> List(const TempFolder& dir)
{
	std::vector<String> names;
	for(const auto& entry : std::filesystem::directory_iterator(dir.Path()))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

String Repeat(const String& unit, size_t times)
{
	String out;
	for(size_t i = 0; i < times; i++)
		out += unit;
	return out;
}

void WriteFile(const String& path, const String& data)
{
	// A fresh file rather than a truncated one: on ext4 truncating a file that
	// was just written waits for the disk, which makes the loops crawl.
	std::remove(path.c_str());
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(data.data(), static_cast<std::streamsize>(data.size()));
	// The stream state covers both a failed open and a failed write.
	if(!out)
		throw std::runtime_error("cannot write " + path);
}

std::optional<String> ReadFile(const String& path)
{
	std::ifstream in(path, std::ios::binary);
	if(!in)
		return std::nullopt;
	// nullopt only when the file cannot be opened; an empty file gives an empty string.
	return String(std::istreambuf_iterator<char>(in), {});
}

String Compress(const String& data, int blockSize)
{
	// length goes in as the room given and comes back as the bytes written, which resize then
	// keeps.
	unsigned int length = static_cast<unsigned int>(data.size() + data.size() / 100 + 1024);
	String out(length, '\0');
	// Verbosity 0 and work factor 0, libbz2's default.
	if(BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(data.data()),
	                            static_cast<unsigned int>(data.size()), blockSize, 0, 0) != BZ_OK)
		throw std::runtime_error("bzip2 compression failed");
	out.resize(length);
	return out;
}

std::optional<String> Decompress(const String& stream)
{
	bz_stream s{};
	if(BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK)
		return std::nullopt;
	s.next_in = const_cast<char*>(stream.data());
	s.avail_in = static_cast<unsigned int>(stream.size());
	String out;
	char buffer[65536];
	int result;
	// Each round drains up to 64 KB; it goes on while input remains or the buffer came back full,
	// since more output may be pending.
	do {
		s.next_out = buffer;
		s.avail_out = sizeof buffer;
		result = BZ2_bzDecompress(&s);
		out.append(buffer, sizeof buffer - s.avail_out);
	} while(result == BZ_OK && (s.avail_in > 0 || s.avail_out == 0));
	BZ2_bzDecompressEnd(&s);
	// Anything short of BZ_STREAM_END, such as truncated input that last returned BZ_OK, counts as
	// failure.
	if(result != BZ_STREAM_END)
		return std::nullopt;
	return out;
}

std::optional<PatchParts> ParsePatch(const String& patch)
{
	if(patch.size() < 32 || patch.compare(0, 8, "BSDIFF40") != 0)
		return std::nullopt;
	auto bytes = reinterpret_cast<const unsigned char*>(patch.data());
	PatchParts parts;
	parts.controlLength = talvex::DecodeOffset(bytes + 8);
	parts.diffLength = talvex::DecodeOffset(bytes + 16);
	parts.newSize = talvex::DecodeOffset(bytes + 24);
	// Example: controlLength 40 and diffLength 100 put the diff at 72 and the extra stream at 172,
	// running to the end.
	const size_t diffStart = 32 + static_cast<size_t>(parts.controlLength);
	const size_t extraStart = diffStart + static_cast<size_t>(parts.diffLength);
	// Negative lengths, or an extra stream starting past the patch, reject it.
	if(parts.controlLength < 0 || parts.diffLength < 0 || extraStart > patch.size())
		return std::nullopt;
	auto control = Decompress(patch.substr(32, static_cast<size_t>(parts.controlLength)));
	auto diff = Decompress(patch.substr(diffStart, static_cast<size_t>(parts.diffLength)));
	auto extra = Decompress(patch.substr(extraStart));
	// Each control triple is three 8-byte numbers, 24 bytes.
	if(!control || !diff || !extra || control->size() % 24 != 0)
		return std::nullopt;
	auto c = reinterpret_cast<const unsigned char*>(control->data());
	for(size_t i = 0; i < control->size(); i += 24)
		parts.triples.push_back(
			{talvex::DecodeOffset(c + i), talvex::DecodeOffset(c + i + 8), talvex::DecodeOffset(c + i + 16)});
	parts.diff = *diff;
	parts.extra = *extra;
	return parts;
}

String Header(int controlLength, int diffLength, int newSize)
{
	// The remaining 24 bytes start zero; the three offsets then fill them.
	unsigned char header[32] = {'B', 'S', 'D', 'I', 'F', 'F', '4', '0'};
	talvex::EncodeOffset(controlLength, header + 8);
	talvex::EncodeOffset(diffLength, header + 16);
	talvex::EncodeOffset(newSize, header + 24);
	return String(reinterpret_cast<const char*>(header), 32);
}

// The header holds the compressed sizes of control and diff only; the extra stream's length
// follows from the patch's end.
String BuildPatch(int newSize, const std::vector<Triple>& triples, const String& diff, const String& extra,
                  int blockSize)
{
	String control;
	for(const Triple& t : triples)
		for(int value : {t.diff, t.extra, t.step}) {
			unsigned char buffer[8];
			talvex::EncodeOffset(value, buffer);
			control.append(reinterpret_cast<const char*>(buffer), 8);
		}
	const String c = Compress(control, blockSize), d = Compress(diff, blockSize), e = Compress(extra, blockSize);
	return Header(static_cast<int>(c.size()), static_cast<int>(d.size()), newSize) + c + d + e;
}

String RandomBytes(std::mt19937& rng, size_t length, int alphabet)
{
	// Bytes fall in 0 to alphabet - 1; an alphabet of 4 gives only bytes 0 to 3.
	std::uniform_int_distribution<int> byte(0, alphabet - 1);
	String out(length, '\0');
	for(char& ch : out)
		ch = static_cast<char>(byte(rng));
	return out;
}

// Ignoring SIGXFSZ makes a write past the soft limit fail with an error instead of ending the
// process; the hard limit stays as it was.
FileSizeLimit::FileSizeLimit(long bytes)
{
	rlimit limit;
	getrlimit(RLIMIT_FSIZE, &limit);
	previousSoft = static_cast<long>(limit.rlim_cur);
	previousHard = static_cast<long>(limit.rlim_max);
	previousHandler = std::signal(SIGXFSZ, SIG_IGN);
	limit.rlim_cur = static_cast<rlim_t>(bytes);
	setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
	// Both old limits and the old handler come back, so the guard leaves the process as it found
	// it.
	rlimit limit{static_cast<rlim_t>(previousSoft), static_cast<rlim_t>(previousHard)};
	setrlimit(RLIMIT_FSIZE, &limit);
	std::signal(SIGXFSZ, previousHandler);
}

namespace {

// Takes the real mask, or an empty one if that call fails, and adds cores 0 to 3; it reports
// success either way.
int AtLeastFourCores(pid_t pid, size_t size, cpu_set_t* cores)
{
	if(fw::RealSysCalls().sched_getaffinity(pid, size, cores) != 0)
		CPU_ZERO_S(size, cores);
	for(int core = 0; core < 4; core++)
		CPU_SET_S(core, size, cores);
	return 0;
}

} // namespace

// The hook in fw::Sys() is swapped for this object's lifetime; the destructor puts back the one it
// found, so nested guards unwind in reverse order.
FourCores::FourCores()
	: previous(fw::Sys().sched_getaffinity)
{
	fw::Sys().sched_getaffinity = AtLeastFourCores;
}

FourCores::~FourCores() { fw::Sys().sched_getaffinity = previous; }

int Run(const std::vector<String>& argv)
{
	// The pointers refer into argv's strings, which outlive the spawn.
	std::vector<char*> args;
	for(const String& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	pid_t pid;
	// args[0] is used as a path; posix_spawn does not search PATH.
	if(posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
		return -1;
	int status = 0;
	// A child ended by a signal, or a failed wait, gives -1 like a failed spawn.
	if(waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

} // namespace patchtest
