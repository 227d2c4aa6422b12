#include "cli/internal/unicode_properties.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace cli::unicode {
namespace {

// Ranges over which both properties stay the same: (first code point << 2) |
// flags, in increasing order, from 0 up to a last range that starts at
// 0x110000 with no flag.
constexpr std::uint32_t ranges[] = {
#include "unicode_ranges.inc"
};
constexpr std::uint32_t printable_flag = 1;
constexpr std::uint32_t extends_previous_flag = 2;
constexpr char32_t past_last_code_point = 0x110000;

static_assert(ranges[0] >> 2 == 0 && ranges[std::size(ranges) - 1] == past_last_code_point << 2);

}  // namespace

Properties properties_of(char32_t code_point) {
    const std::uint32_t key = std::min(code_point, past_last_code_point) << 2 | 3U;
    // The last range whose first code point is not past this one.
    const std::uint32_t range = *std::prev(std::upper_bound(std::begin(ranges), std::end(ranges), key));
    return {(range & printable_flag) != 0, (range & extends_previous_flag) != 0};
}

}  // namespace cli::unicode
