#pragma once
// The translation lookup of the framework's messages. This build carries no
// translations, so every message is its own translation.

namespace fw {

inline const char* t_(const char* text) { return text; }

} // namespace fw
