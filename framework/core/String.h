#pragma once
// The framework's basic text and integer types.
#include <cstdint>
#include <string>

namespace fw {

using String = std::string;     // 8-bit text, UTF-8, counted in bytes
using WString = std::u16string; // 16-bit characters
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using dword = std::uint32_t;
using byte = std::uint8_t;

} // namespace fw
