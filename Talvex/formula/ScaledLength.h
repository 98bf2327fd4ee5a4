#pragma once
// Lengths of a formula's parts times a caller's factor.
#include <algorithm>

namespace talvex {

// The bound of a scaled length: any two of them still add up inside int.
constexpr double MaxScaledLength = 1 << 30;

// `length` (a product with a factor) truncated to int. A negative or undefined product
// gives 0; an absurdly large one is held at MaxScaledLength, since converting a double
// beyond int's range is undefined.
inline int ScaledLength(double length)
{
	return length >= 0 ? int(std::min(length, MaxScaledLength)) : 0;
}

} // namespace talvex
