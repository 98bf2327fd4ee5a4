/*
 * Tests SearchText, which scans an open descriptor for a run of bytes and returns 1 when found, 0
 * when not, and -1 on a read error. It reads in 65536-byte chunks, so the tests cover matches that
 * cross chunk boundaries and texts longer than a chunk. SysFault and CountSysCalls check how read
 * failures and the number of calls are handled. SearchFile also returns -1 when the file cannot be
 * opened.
 */
#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/TextSearch.h>
#include <framework/core/testing/SysFaults.h>

#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace fw;
using namespace fw::testing;

namespace {

int SearchFile(const String& path, const String& text)
{
	Fd fd(OpenFileForReading(path));
	return fd ? SearchText(fd.Get(), text) : -1;
}

} // namespace

TEST(TextSearch, FindsARunOfBytesAnywhere)
{
	const String chunk(65536, '.'); // the search's chunk size
	struct Row {
		const char* why;
		String data, text;
		int found;
	};
	// chunk.substr(2) + "needle" puts the match at offsets 65534 to 65539, across the boundary at
	// 65536. The 70000-byte row matches from offset 1, so the partial match that started at offset
	// 0 must be given up and retried.
	const Row rows[] = {
		{"at the start", "abcdef", "abc", 1},
		{"at the end", "abcdef", "def", 1},
		{"after a failed partial match", "aab", "ab", 1},
		{"after a longer partial match", "aaab", "aab", 1},
		{"case matters", "ABC", "abc", 0},
		{"bytes beyond ASCII", "x K\xC3\xB6ln y", "K\xC3\xB6ln", 1},
		{"zero bytes", String("a\0b", 3), String("\0b", 2), 1},
		{"empty text", "abc", "", 0},
		{"empty file", "", "a", 0},
		{"longer than the file", "ab", "abc", 0},
		{"across the chunk boundary", chunk.substr(2) + "needle", "needle", 1},
		{"one byte into the next chunk", chunk.substr(5) + "needle", "needle", 1},
		{"after many chunks", String(5 * 65536 + 17, 'x') + "end", "xend", 1},
		{"a text longer than a chunk", String(70000, 'y') + "z", String(69999, 'y') + "z", 1},
		{"almost there", String(70000, 'y'), String(69999, 'y') + "z", 0},
	};
	TempFolder tmp;
	for(const Row& r : rows) {
		SCOPED_TRACE(r.why);
		EXPECT_EQ(SearchFile(tmp.Write("f", r.data), r.text), r.found);
	}
}

TEST(TextSearch, AReadErrorIsAnErrorNotANotFound)
{
	TempFolder tmp;
	String path = tmp.Write("f", String(300000, 'x'));
	// The 300000-byte file takes five chunk reads. A failure on the first, second or fourth read
	// still gives -1, never 0.
	for(int n : {1, 2, 4}) {
		SCOPED_TRACE(n);
		Fd fd(OpenFileForReading(path));
		SysFault fault(SysCall::Read, n, Fault::Eio);
		EXPECT_EQ(SearchText(fd.Get(), "needle"), -1);
	}
	for(Fault f : {Fault::Eintr, Fault::Short}) { // retried, so the search goes on
		Fd fd(OpenFileForReading(path));
		SysFault fault(SysCall::Read, 1, f);
		EXPECT_EQ(SearchText(fd.Get(), "xx"), 1);
	}
}

TEST(TextSearch, ReadsInChunks)
{
	TempFolder tmp;
	String path = tmp.Write("f", String(20 << 20, 'x'));
	Fd fd(OpenFileForReading(path));
	// 20 MiB in 65536-byte chunks takes about 320 reads. The limit of 640 allows some slack but
	// rules out reading byte by byte or seeking back.
	int reads = CountSysCalls([&] { EXPECT_EQ(SearchText(fd.Get(), "needle"), 0); }, SysCall::Any);
	EXPECT_LE(reads, (20 << 20) / 32768); // chunks, not bytes, and no seeking back
}
