#pragma once
// Lengths that would pass int's range (huge fonts, huge advances, long texts) held at
// its bounds instead of wrapping: a sum of positive lengths never turns negative.
#include <framework/core/String.h>

#include <algorithm>
#include <limits>

namespace fw {

// `v` held within int's range.
constexpr int ClampToInt(int64 v)
{
	return int(std::clamp<int64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// a + b, held within int's range.
constexpr int SaturatingAdd(int a, int b) { return ClampToInt(int64(a) + b); }

} // namespace fw
