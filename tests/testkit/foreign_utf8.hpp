#pragma once
// A stand-in for a library under test that has a namespace `utf8` of its
// own, as a widely used UTF-8 library has, with a function whose name and
// signature the harness's UTF-8 code could share. It counts its calls, so
// that a suite can tell its own function ran and not a namesake that the
// linker preferred.
#include <string_view>

namespace utf8 {

inline int is_valid_calls = 0;

inline bool is_valid(std::string_view text) {
    ++is_valid_calls;
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80) return false;  // this stand-in takes ASCII only
    }
    return true;
}

}  // namespace utf8
