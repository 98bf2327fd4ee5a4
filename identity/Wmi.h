#pragma once
// WMI queries: "Select * from CLASS" in a namespace, with the listed properties of every row.
#include <framework/core/String.h>
#include <framework/core/Value.h>

#include <vector>

namespace talvex {

// Runs the query and appends the value of properties[i] of every row to *results[i]
// (nothing is cleared). True when the query ran and at least one value was appended.
// Values appended before a failure stay. Each call initialises COM, connects, reads and
// releases everything again.
bool QueryWmi(fw::String wmiClass, const std::vector<fw::String>& properties,
              const std::vector<std::vector<fw::Value>*>& results, fw::String wmiNamespace);

// The property of the first row; `value` is left as it was when the result is false.
bool QueryWmiValue(fw::String wmiClass, fw::String property, fw::Value& value, fw::String wmiNamespace);

} // namespace talvex
