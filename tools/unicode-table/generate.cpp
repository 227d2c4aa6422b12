// Writes the Unicode range table of the textual form, read from ICU at build
// time, so that the programs need neither ICU nor its data at run time.
//
// Output: the elements of a C++ array of std::uint32_t, one per range of code
// points over which both properties stay the same, in increasing order. Each
// element is (first code point << 2) | flags, with flag 1 for printable and 2
// for extends the previous character. A last range starts at 0x110000, past
// every code point, with no flag.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include "rules.hpp"

namespace {

constexpr UChar32 past_last_code_point = 0x110000;

std::uint32_t flags_of(UChar32 code_point) {
    return (unicode_rules::printable(code_point) ? 1U : 0U) | (unicode_rules::extends_previous(code_point) ? 2U : 0U);
}

std::string hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%07x", static_cast<unsigned>(value));
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::vector<std::uint32_t> ranges;
    for (UChar32 code_point = 0; code_point < past_last_code_point; ++code_point) {
        const std::uint32_t flags = flags_of(code_point);
        if (ranges.empty() || (ranges.back() & 3U) != flags) {
            ranges.push_back(static_cast<std::uint32_t>(code_point) << 2 | flags);
        }
    }
    // Always a range of its own, so that a lookup needs no bound of its own.
    ranges.push_back(static_cast<std::uint32_t>(past_last_code_point) << 2);
    std::string text = "// Generated at build time from ICU " U_ICU_VERSION " (Unicode " U_UNICODE_VERSION
                       ") by unicode_table: do not edit.\n";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        text += hex(ranges[i]);
        text += (i + 1) % 8 == 0 || i + 1 == ranges.size() ? ",\n" : ", ";
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
