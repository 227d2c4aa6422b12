/*
 * Escapes text for JSON strings and for XML, and writes a duration as seconds. Both escapers walk
 * the text through for_each_character, which splits it by UTF-8 steps into well-formed characters
 * and bytes that belong to none. Each such byte gets its own replacement, so a broken sequence of
 * three bytes yields three. A well-formed character that needs no escaping is copied as its own
 * bytes, so valid text passes through unchanged apart from the escapes.
 */
#include "testkit/internal/text.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "utf8/internal/utf8.hpp"

namespace testkit::detail {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Calls on_char(code point, its bytes) for each well-formed character and
// on_invalid() once for each byte that is not part of one.
template <class OnChar, class OnInvalid>
void for_each_character(std::string_view text, OnChar on_char, OnInvalid on_invalid) {
    vesk::utf8::for_each_step(text, [&](const vesk::utf8::Step& step, std::string_view bytes) {
        if (step.well_formed) {
            on_char(step.code_point, bytes);
        } else {
            // A malformed step of `length` bytes calls on_invalid once per byte, not once per
            // step.
            for (std::size_t byte = 0; byte < step.length; ++byte) on_invalid();
        }
    });
}

}  // namespace

std::string json_escaped(std::string_view text) {
    std::string out;
    // The output is at least as long as the input unless bytes are replaced, so this avoids most
    // regrowth.
    out.reserve(text.size());
    for_each_character(
        text,
        [&](char32_t point, std::string_view bytes) {
            if (point == '"') {
                out += "\\\"";
            } else if (point == '\\') {
                out += "\\\\";
            } else if (point < 0x20 || point == 0x7F) {
                out += "\\u";
                vesk::utf8::append_hex(out, static_cast<std::uint32_t>(point), 4, vesk::utf8::HexCase::lower);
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
                case '&':
                    out += "&amp;";
                    return;
                case '<':
                    out += "&lt;";
                    return;
                case '>':
                    out += "&gt;";
                    return;
                case '"':
                    out += "&quot;";
                    return;
                case '\'':
                    out += "&apos;";
                    return;
                // Tab, newline and carriage return become character references so they survive
                // where XML would normalise them to spaces, as in attribute values.
                case '\t':
                    out += "&#9;";
                    return;
                case '\n':
                    out += "&#10;";
                    return;
                case '\r':
                    out += "&#13;";
                    return;
                default:
                    break;
            }
            // Outside these ranges a character cannot appear in XML at all (the other controls
            // below 0x20, and 0xFFFE and 0xFFFF among them), so it is replaced rather than
            // escaped.
            const bool allowed =
                (point >= 0x20 && point <= 0xD7FF) || (point >= 0xE000 && point <= 0xFFFD) || point >= 0x10000;
            out += allowed ? bytes : replacement_character;
        },
        [&] { out += replacement_character; });
    return out;
}

std::string seconds_text(std::chrono::nanoseconds elapsed, int decimals) {
    // For example, 1'500'000'000 ns with decimals 3 gives "1.500"; result.ptr marks where to_chars
    // stopped writing.
    const double seconds = std::chrono::duration<double>(elapsed).count();
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds, std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace testkit::detail
