// UTF-8 written from code points, which the libraries never need to do: the
// tests make texts with it (every code point, JSON's \u escapes read back).
#pragma once

#include <string>

namespace test_support {

// Appends the UTF-8 form of `code_point` (at most U+10FFFF, not a surrogate).
inline void append_utf8(std::string& out, char32_t code_point) {
    const auto put = [&out](char32_t bits) { out += static_cast<char>(bits); };
    if (code_point < 0x80) {
        put(code_point);
    } else if (code_point < 0x800) {
        put(0xC0 | (code_point >> 6));
        put(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        put(0xE0 | (code_point >> 12));
        put(0x80 | ((code_point >> 6) & 0x3F));
        put(0x80 | (code_point & 0x3F));
    } else {
        put(0xF0 | (code_point >> 18));
        put(0x80 | ((code_point >> 12) & 0x3F));
        put(0x80 | ((code_point >> 6) & 0x3F));
        put(0x80 | (code_point & 0x3F));
    }
}

}  // namespace test_support
