#pragma once
// Index<T>: values in insertion order, duplicates allowed, with a hashed lookup of
// the first position of a value.
#include <framework/core/Assert.h>

#include <unordered_map>
#include <vector>

namespace fw {

template <class T>
class Index {
public:
	// Appends v, also when it is already present; returns its position.
	int Add(const T& v)
	{
		values.push_back(v);
		int i = int(values.size()) - 1;
		first.emplace(v, i); // keeps an earlier position of an equal value
		return i;
	}
	// The first position of v, or -1.
	int Find(const T& v) const
	{
		auto it = first.find(v);
		return it == first.end() ? -1 : it->second;
	}
	// The first position of v, adding v at the end when it is not there.
	int FindAdd(const T& v)
	{
		int i = Find(v);
		return i >= 0 ? i : Add(v);
	}

	const T& operator[](int i) const
	{
		ASSERT(i >= 0 && i < GetCount());
		return values[i];
	}
	int GetCount() const { return int(values.size()); }
	bool IsEmpty() const { return values.empty(); }
	void Clear()
	{
		values.clear();
		first.clear();
	}

	const std::vector<T>& GetKeys() const { return values; }
	typename std::vector<T>::const_iterator begin() const { return values.begin(); }
	typename std::vector<T>::const_iterator end() const { return values.end(); }

private:
	std::vector<T> values;
	std::unordered_map<T, int> first;
};

} // namespace fw
