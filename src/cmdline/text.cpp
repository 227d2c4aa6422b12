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
