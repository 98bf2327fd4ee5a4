#pragma once
// An immutable value shared between copies, held by a single pointer with the count
// of its holders beside the value. Formats and objects are stored with every text
// run of a document; a pointer half the size of std::shared_ptr's keeps the memory
// a long document touches smaller.
#include <atomic>
#include <cstddef>
#include <utility>

namespace fw {

template <class T>
class SharedValue {
public:
	SharedValue() = default;
	template <class... Args>
	static SharedValue Make(Args&&... args)
	{
		SharedValue v;
		v.rep = new Rep{1, T(std::forward<Args>(args)...)};
		return v;
	}
	SharedValue(const SharedValue& other) noexcept : rep(other.rep)
	{
		if(rep)
			rep->holders.fetch_add(1, std::memory_order_relaxed);
	}
	SharedValue(SharedValue&& other) noexcept : rep(std::exchange(other.rep, nullptr)) {}
	SharedValue& operator=(const SharedValue& other) noexcept
	{
		if(rep != other.rep) // formats are mostly copied over equal ones
			SharedValue(other).Swap(*this);
		return *this;
	}
	SharedValue& operator=(SharedValue&& other) noexcept
	{
		SharedValue(std::move(other)).Swap(*this);
		return *this;
	}
	~SharedValue()
	{
		if(rep && rep->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
			delete rep;
	}

	explicit operator bool() const { return rep != nullptr; }
	const T& operator*() const { return rep->value; }
	const T* operator->() const { return &rep->value; }

	// The same value, not merely an equal one.
	friend bool operator==(const SharedValue& a, const SharedValue& b) { return a.rep == b.rep; }

private:
	void Swap(SharedValue& other) noexcept { std::swap(rep, other.rep); }

	struct Rep {
		std::atomic<size_t> holders;
		T value;
	};
	Rep* rep = nullptr;
};

} // namespace fw
