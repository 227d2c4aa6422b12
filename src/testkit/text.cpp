#include "testkit/text.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

namespace testkit::detail {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct CodePoint {
    char32_t value;
    std::size_t length;  // bytes it took
};

// The shape of a UTF-8 sequence, told by its first byte.
struct SequenceShape {
    std::size_t length;
    char32_t payload_mask;  // the bits of the first byte that belong to the code point
    char32_t smallest;      // below this the sequence would be overlong
};

std::optional<SequenceShape> shape_of(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return SequenceShape{2, 0x1F, 0x80};
    if ((lead & 0xF0) == 0xE0) return SequenceShape{3, 0x0F, 0x800};
    if ((lead & 0xF8) == 0xF0) return SequenceShape{4, 0x07, 0x10000};
    return std::nullopt;
}

// The well-formed UTF-8 sequence at the start of `text`, if there is one.
std::optional<CodePoint> decode_utf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(0) < 0x80) return CodePoint{byte(0), 1};
    const auto shape = shape_of(byte(0));
    if (!shape || text.size() < shape->length) return std::nullopt;
    char32_t value = byte(0) & shape->payload_mask;
    for (std::size_t i = 1; i < shape->length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = value < shape->smallest;
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (overlong || surrogate || value > 0x10FFFF) return std::nullopt;
    return CodePoint{value, shape->length};
}

// Calls on_char(code point, its bytes) for each well-formed character and
// on_invalid() once for each byte that does not start one.
template <class OnChar, class OnInvalid>
void for_each_character(std::string_view text, OnChar on_char, OnInvalid on_invalid) {
    while (!text.empty()) {
        if (const auto point = decode_utf8(text)) {
            on_char(point->value, text.substr(0, point->length));
            text.remove_prefix(point->length);
        } else {
            on_invalid();
            text.remove_prefix(1);
        }
    }
}

std::string hex4(unsigned value) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string out = "0000";
    for (int i = 3; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return out;
}

}  // namespace

std::string json_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for_each_character(
        text,
        [&](char32_t point, std::string_view bytes) {
            if (point == '"') {
                out += "\\\"";
            } else if (point == '\\') {
                out += "\\\\";
            } else if (point < 0x20 || point == 0x7F) {
                out += "\\u" + hex4(static_cast<unsigned>(point));
            } else {
                out += bytes;
            }
        },
        [&] { out += "\\ufffd"; });
    return out;
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for_each_character(
        text,
        [&](char32_t point, std::string_view bytes) {
            switch (point) {
                case '&': out += "&amp;"; return;
                case '<': out += "&lt;"; return;
                case '>': out += "&gt;"; return;
                case '"': out += "&quot;"; return;
                case '\'': out += "&apos;"; return;
                case '\t': out += "&#9;"; return;
                case '\n': out += "&#10;"; return;
                case '\r': out += "&#13;"; return;
                default: break;
            }
            const bool allowed = (point >= 0x20 && point <= 0xD7FF) ||
                                 (point >= 0xE000 && point <= 0xFFFD) || point >= 0x10000;
            out += allowed ? bytes : replacement_character;
        },
        [&] { out += replacement_character; });
    return out;
}

std::string seconds_text(std::chrono::nanoseconds elapsed, int decimals) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace testkit::detail
