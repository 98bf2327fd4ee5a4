#pragma once
// The framework's sort of a whole container, by operator< or by a given order.
// It is not stable: elements that compare equal end in no defined order.
#include <algorithm>

namespace fw {

template <class C>
void Sort(C& container)
{
	std::sort(container.begin(), container.end());
}

template <class C, class Less>
void Sort(C& container, Less less)
{
	std::sort(container.begin(), container.end(), less);
}

} // namespace fw
