#pragma once
// A sequence that grows by chunks: elements never move once added, and memory is
// taken in pieces of at most 256 elements. A vector that doubles copies its elements
// and, once large, gets fresh pages from the system at every step; a long document
// read into chunks touches little more memory than it keeps.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace fw {

template <class T>
class ChunkedVector {
public:
	ChunkedVector() = default;
	// Delegating, so that a copy that fails part way destroys what it made.
	ChunkedVector(const ChunkedVector& other) : ChunkedVector()
	{
		for(size_t i = 0; i < other.count; i++)
			emplace_back(other[i]);
	}
	ChunkedVector(ChunkedVector&& other) noexcept
		: chunks(std::move(other.chunks)), count(std::exchange(other.count, 0))
	{
		other.chunks.clear();
	}
	ChunkedVector& operator=(ChunkedVector other) noexcept
	{
		std::swap(chunks, other.chunks);
		std::swap(count, other.count);
		return *this;
	}
	~ChunkedVector() { clear(); }

	size_t size() const { return count; }
	bool empty() const { return count == 0; }
	const T& operator[](size_t i) const
	{
		auto [c, at] = Locate(i);
		return chunks[c][at];
	}
	T& operator[](size_t i)
	{
		auto [c, at] = Locate(i);
		return chunks[c][at];
	}

	template <class... Args>
	T& emplace_back(Args&&... args)
	{
		auto [c, at] = Locate(count);
		if(c == chunks.size()) {
			chunks.push_back(nullptr);
			try {
				chunks.back() = std::allocator<T>().allocate(Capacity(c));
			}
			catch(...) {
				chunks.pop_back();
				throw;
			}
		}
		T* made = std::construct_at(chunks[c] + at, std::forward<Args>(args)...);
		count++;
		return *made;
	}

	void clear()
	{
		for(size_t c = 0; c < chunks.size(); c++) {
			size_t capacity = Capacity(c);
			std::destroy_n(chunks[c], std::min(capacity, count));
			count -= std::min(capacity, count);
			std::allocator<T>().deallocate(chunks[c], capacity);
		}
		chunks.clear();
	}

private:
	// Chunks 0 to 7 hold 1, 2, 4 ... 128 elements, so that a short sequence (a table
	// cell's) stays small; every later chunk holds kChunk.
	static constexpr size_t kSmallChunks = 8;
	static constexpr size_t kChunk = size_t(1) << kSmallChunks;
	static constexpr size_t kInSmall = kChunk - 1;

	static size_t Capacity(size_t c) { return c < kSmallChunks ? size_t(1) << c : kChunk; }
	static std::pair<size_t, size_t> Locate(size_t i)
	{
		if(i < kInSmall) {
			size_t c = std::bit_width(i + 1) - 1;
			return {c, i + 1 - (size_t(1) << c)};
		}
		return {kSmallChunks + (i - kInSmall) / kChunk, (i - kInSmall) % kChunk};
	}

	std::vector<T*> chunks;
	size_t count = 0;
};

} // namespace fw
