// FileContainsText against a plain chunked search (fread in 64 KiB chunks, std::search,
// the tail kept across chunks) and grep -F over the same 20 MiB file, with the 15-byte
// text at the very end; the file is read from the page cache by all of them.
#include "FastestTime.h"
#include <Talvex/Talvex/FileSearch.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The reference: the chunked search that the snapshot scan used.
bool ChunkedSearch(const std::string& path, const std::string& text)
{
	FILE* f = std::fopen(path.c_str(), "rb");
	if(!f)
		return false;
	const size_t n = text.size();
	std::vector<char> buf(std::max<size_t>(65536, 2 * n));
	size_t kept = 0;
	bool found = false;
	for(;;) {
		size_t got = std::fread(buf.data() + kept, 1, buf.size() - kept, f);
		if(got == 0)
			break;
		size_t have = kept + got;
		if(have >= n && std::search(buf.begin(), buf.begin() + have, text.begin(), text.end()) != buf.begin() + have) {
			found = true;
			break;
		}
		kept = std::min(have, n - 1);
		std::memmove(buf.data(), buf.data() + have - kept, kept);
	}
	std::fclose(f);
	return found;
}

} // namespace

int main()
{
	fs::path dir = fs::temp_directory_path() / ("talvex-search-bench-" + std::to_string(getpid()));
	fs::create_directories(dir);
	std::string path = (dir / "big.txt").string();
	const std::string text = "the needle text"; // 15 bytes
	{
		// Near misses all the way: every 16th byte starts a partial match.
		std::string line = "the needle tex_";
		std::ofstream out(path, std::ios::binary);
		for(size_t written = 0; written < (20u << 20); written += line.size() + 1)
			out << line << '\n';
		out << text;
	}
	int ours = 0;
	bool reference = false;
	double tOurs = bench::FastestSeconds(5, [&] { ours = talvex::FileContainsText(path.c_str(), text); });
	double tChunked = bench::FastestSeconds(5, [&] { reference = ChunkedSearch(path, text); });
	std::string grep = "grep -q -F '" + text + "' '" + path + "'";
	double tGrep = bench::FastestSeconds(5, [&] { (void)std::system(grep.c_str()); });
	std::printf("FileContainsText, 20 MiB, text at the end: %.3f s (result %d)\n", tOurs, ours);
	std::printf("chunked fread + std::search:               %.3f s (result %d)\n", tChunked, int(reference));
	std::printf("grep -F:                                   %.3f s\n", tGrep);
	std::printf("ratio to the chunked search: %.2f (goal at most 1.5)\n", tOurs / tChunked);
	std::printf("ratio to grep -F:            %.2f\n", tOurs / tGrep);
	fs::remove_all(dir);
	return ours == 1 && reference ? 0 : 1;
}
