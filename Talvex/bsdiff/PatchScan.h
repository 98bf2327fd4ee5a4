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

// The control triples of the patch from old to new, in order. Applied from
// position 0 in both files they also give the diff and extra blocks: the diff
// part of each triple lies inside the old file. Throws std::bad_alloc when the
// list cannot grow.
std::vector<ControlTriple> ScanStretches(MatchFinder& finder, const unsigned char* old, int oldSize,
                                         const unsigned char* nw, int newSize);

} // namespace talvex::detail
