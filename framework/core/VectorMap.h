#pragma once
// VectorMap<K, V>: key-value pairs in insertion order, duplicate keys allowed;
// lookups by key answer the first entry with that key.
#include <framework/core/Assert.h>
#include <framework/core/Index.h>

#include <vector>

namespace fw {

template <class K, class V>
class VectorMap {
public:
	// Appends an entry, also when the key is already present; returns its value.
	V& Add(const K& key, const V& value)
	{
		keys.Add(key);
		values.push_back(value);
		return values.back();
	}
	V& Add(const K& key) { return Add(key, V()); }

	// Index of the first entry with the key, or -1.
	int Find(const K& key) const { return keys.Find(key); }
	// The value of the first entry with the key; REQUIRES: the key is present.
	V& Get(const K& key)
	{
		int i = Find(key);
		ASSERT(i >= 0);
		return values[i];
	}
	// The value of the first entry with the key, or `otherwise`.
	const V& Get(const K& key, const V& otherwise) const
	{
		int i = Find(key);
		return i >= 0 ? values[i] : otherwise;
	}

	const K& GetKey(int i) const { return keys[i]; }
	V& operator[](int i)
	{
		ASSERT(i >= 0 && i < GetCount());
		return values[i];
	}
	const V& operator[](int i) const
	{
		ASSERT(i >= 0 && i < GetCount());
		return values[i];
	}
	int GetCount() const { return keys.GetCount(); }
	bool IsEmpty() const { return keys.IsEmpty(); }

	const Index<K>& GetKeys() const { return keys; }

private:
	Index<K> keys;
	std::vector<V> values;
};

} // namespace fw
