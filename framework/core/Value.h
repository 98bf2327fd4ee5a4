#pragma once
// A dynamically typed value: void, int, int64, double, String, Date or Time.
#include <framework/core/String.h>
#include <framework/core/Time.h>

#include <variant>

namespace fw {

class Value {
public:
	Value() = default; // the void value
	Value(int v) : data(std::in_place_type<int>, v) {}
	Value(int64 v) : data(std::in_place_type<int64>, v) {}
	Value(double v) : data(std::in_place_type<double>, v) {}
	Value(const String& v) : data(std::in_place_type<String>, v) {}
	Value(const char* v) : data(std::in_place_type<String>, v ? v : "") {}
	Value(const Date& v) : data(std::in_place_type<Date>, v) {}
	Value(const Time& v) : data(std::in_place_type<Time>, v) {}

	bool IsVoid() const { return data.index() == 0; }
	bool IsNumber() const { return Is<int>() || Is<int64>() || Is<double>(); }
	template <class T>
	bool Is() const
	{
		return std::holds_alternative<T>(data);
	}
	// The held value; REQUIRES: Is<T>().
	template <class T>
	const T& Get() const
	{
		return std::get<T>(data);
	}

	// The number held, converted; 0 for anything that is not a number.
	int64 ToInt64() const;
	double ToDouble() const;

	// The text form: "" for void, decimal integers, a double with 10 significant
	// digits, the text itself, a date or time as AsString writes it.
	String ToString() const;
	operator String() const { return ToString(); }

	bool operator==(const Value& b) const { return data == b.data; }

private:
	std::variant<std::monostate, int, int64, double, String, Date, Time> data;
};

inline String AsString(const Value& v) { return v.ToString(); }

} // namespace fw
