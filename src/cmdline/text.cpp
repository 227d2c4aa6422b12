#include "cmdline/text.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <utility>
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

Utf8Step decode_at(std::string_view bytes, std::size_t index) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto next = static_cast<std::int32_t>(index);
    UChar32 code_point = 0;
    // An ill-formed sequence is skipped whole, and reported as negative.
    U8_NEXT(data, next, static_cast<std::int32_t>(bytes.size()), code_point);
    return {code_point, static_cast<std::size_t>(next) - index};
}

void append_escaped_bytes(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const char byte : bytes) {
        const auto value = static_cast<std::uint8_t>(byte);
        out += "\\x";
        out += digits[value >> 4];
        out += digits[value & 0xF];
    }
}

std::string printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t index = 0; index < bytes.size();) {
        const Utf8Step step = decode_at(bytes, index);
        const std::string_view sequence = bytes.substr(index, step.length);
        if (step.code_point >= 0) {
            out.append(sequence);
        } else {
            append_escaped_bytes(out, sequence);
        }
        index += step.length;
    }
    return out;
}

std::optional<std::size_t> edit_distance(std::string_view first, std::string_view second, std::size_t limit) {
    if (first.size() < second.size()) std::swap(first, second);
    if (first.size() - second.size() > limit) return std::nullopt;
    // Three rows of the table over `second`: two back (for swaps), the last, the current.
    std::vector<std::size_t> two_back(second.size() + 1), last(second.size() + 1), current(second.size() + 1);
    for (std::size_t j = 0; j <= second.size(); ++j) last[j] = j;
    for (std::size_t i = 1; i <= first.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= second.size(); ++j) {
            const std::size_t substitution = first[i - 1] == second[j - 1] ? 0 : 1;
            current[j] = std::min({last[j] + 1, current[j - 1] + 1, last[j - 1] + substitution});
            if (i > 1 && j > 1 && first[i - 1] == second[j - 2] && first[i - 2] == second[j - 1]) {
                current[j] = std::min(current[j], two_back[j - 2] + 1);
            }
        }
        std::swap(two_back, last);
        std::swap(last, current);
    }
    const std::size_t distance = last[second.size()];
    if (distance > limit) return std::nullopt;
    return distance;
}

std::string_view file_name_part(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace cmdline
