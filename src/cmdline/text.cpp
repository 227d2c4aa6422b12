#include "cmdline/text.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace cmdline {

bool is_utf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t index = 0;
    while (index < length) {
        if (data[index] < 0x80) {  // the common case, without the decoder
            ++index;
            continue;
        }
        UChar32 code_point = 0;
        U8_NEXT(data, index, length, code_point);
        if (code_point < 0) return false;
    }
    return true;
}

std::string printable(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t index = 0;
    while (index < length) {
        const std::int32_t start = index;
        UChar32 code_point = 0;
        U8_NEXT(data, index, length, code_point);
        if (code_point >= 0) {
            out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(index - start)));
        } else {
            // U8_NEXT skips a whole ill-formed sequence; write each of its bytes.
            for (std::int32_t byte = start; byte < index; ++byte) {
                out += "\\x";
                out += digits[data[byte] >> 4];
                out += digits[data[byte] & 0xF];
            }
        }
    }
    return out;
}

namespace {

// Jaro similarity over bytes: enough to catch transposed, missing and extra
// letters in command and option names. `Flags` marks the matched bytes.
template <class Flags>
double jaro(std::string_view first, std::string_view second, Flags& first_matched, Flags& second_matched) {
    const std::size_t window = std::max<std::size_t>(std::max(first.size(), second.size()) / 2, 1) - 1;
    std::size_t matches = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::size_t from = i > window ? i - window : 0;
        const std::size_t to = std::min(i + window + 1, second.size());
        for (std::size_t j = from; j < to; ++j) {
            if (second_matched[j] || first[i] != second[j]) continue;
            first_matched[i] = second_matched[j] = true;
            ++matches;
            break;
        }
    }
    if (matches == 0) return 0.0;
    std::size_t transpositions = 0;
    for (std::size_t i = 0, j = 0; i < first.size(); ++i) {
        if (!first_matched[i]) continue;
        while (!second_matched[j]) ++j;
        if (first[i] != second[j]) ++transpositions;
        ++j;
    }
    const double m = static_cast<double>(matches);
    return (m / static_cast<double>(first.size()) + m / static_cast<double>(second.size()) +
            (m - static_cast<double>(transpositions) / 2.0) / m) /
           3.0;
}

}  // namespace

double similarity(std::string_view first, std::string_view second) {
    if (first.empty() && second.empty()) return 1.0;
    if (first.empty() || second.empty()) return 0.0;
    // Names are short: mark them on the stack, and only longer words on the heap.
    constexpr std::size_t short_name = 64;
    if (first.size() <= short_name && second.size() <= short_name) {
        std::array<bool, short_name> first_matched{}, second_matched{};
        return jaro(first, second, first_matched, second_matched);
    }
    std::vector<bool> first_matched(first.size()), second_matched(second.size());
    return jaro(first, second, first_matched, second_matched);
}

std::string_view file_name_part(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace cmdline
