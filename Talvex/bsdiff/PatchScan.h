#pragma once
// The bsdiff 4 scan that cuts the new file into stretches; internal.
#include <Talvex/bsdiff/MatchFinder.h>

#include <vector>

namespace talvex::detail {

// One control triple: a bytes made from the old file plus the diff block, then b
// bytes of the extra block, then the old position moves by c.
struct ControlTriple {
	int diff, extra, step;
};

// Into how many chunks ScanStretches cuts a new file of newSize bytes: one for
// each worker thread (WorkerThreads.h), and none below a MB, so that small files stay on one thread.
int ScanChunks(int newSize);

// The control triples of the patch from old to new, in order. Applied from
// position 0 in both files they also give the diff and extra blocks: the diff
// part of each triple lies inside the old file.
//
// The new file is cut into `chunks` chunks; every chunk but the first is scanned
// ahead by worker threads, in order, each from a guessed state, while this
// thread scans from the start. Once the scan's state after a stretch equals the
// state that a chunk's scan had after the same stretch, what follows is the
// same, so the scan takes the chunk's later stretches and goes on from where it
// stopped. In one long stretch no stretch ends: there the scan takes over the
// chunk's first searches, when it searches from where one of them started.
// Where they never meet, the scan goes through the chunk itself, but takes the
// matches that the chunk's scan found at the same positions rather than
// searching again. The result is that of the scan on one thread, whatever the
// count. The threads only read the files and the finder, and all have ended
// when the function returns or throws. Throws std::bad_alloc when memory runs
// out on any of the threads.
struct ScanCounts {
	int joined = 0;         // chunks taken over, in either way
	long long searches = 0; // positions searched, on all threads
};
std::vector<ControlTriple> ScanStretches(const MatchFinder& finder, const unsigned char* old, int oldSize,
                                         const unsigned char* nw, int newSize, int chunks, ScanCounts* counts = nullptr);

} // namespace talvex::detail
