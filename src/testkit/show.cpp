#include "testkit/show.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "utf8/internal/utf8.hpp"

namespace testkit::detail {
namespace {

// Enough for the longest shortest form of a long double, and for any integer.
template <class Number>
std::string shortest_text(Number number) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    if (error != std::errc{}) return "(a number too long to show)";
    return std::string(buffer.data(), end);
}

// A text longer than this, on one line, is too long to compare by eye.
constexpr std::size_t long_text = 60;

// The column, from 1, of the character that holds byte `at` of `line` (at
// most its size): characters, not bytes, as an editor counts them, so that a
// difference inside a character is at that character; a stretch of bytes
// that are not UTF-8 counts as one, as a walk over the text steps over it.
std::size_t column_of(std::string_view line, std::size_t at) {
    std::size_t column = 1;
    for (std::size_t start = 0; start < at;) {
        start += vesk::utf8::decode(line, start).length;
        if (start > at) break;
        ++column;
    }
    return column;
}

// The line that starts at `start`, with its line feed if it has one.
std::string_view line_from(std::string_view text, std::size_t start) {
    const auto end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end + 1 - start);
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    vesk::utf8::append_escaped(out, text, {.quote = '"'});
    return out;
}

std::string quoted(char character) {
    std::string out;
    vesk::utf8::append_escaped(out, std::string_view(&character, 1), {.quote = '\''});
    return out;
}

std::string shortest(double number) { return shortest_text(number); }
std::string shortest(float number) { return shortest_text(number); }
std::string shortest(long double number) { return shortest_text(number); }
std::string decimal(long long number) { return shortest_text(number); }
std::string decimal(unsigned long long number) { return shortest_text(number); }

std::string address(std::uintptr_t address) {
    if (address == 0) return "nullptr";
    std::array<char, 2 * sizeof address> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), address, 16);
    return "0x" + std::string(buffer.data(), end);
}

std::string enum_value(std::string_view type, long long value) {
    return std::string(type) + "(" + decimal(value) + ")";
}

std::string enum_value(std::string_view type, unsigned long long value) {
    return std::string(type) + "(" + decimal(value) + ")";
}

std::string duration(std::string_view count, std::intmax_t numerator, std::intmax_t denominator) {
    // The units of the standard's own formatting of durations.
    struct Unit {
        std::intmax_t numerator;
        std::intmax_t denominator;
        std::string_view suffix;
    };
    static constexpr std::array units{
        Unit{1, 1'000'000'000, "ns"}, Unit{1, 1'000'000, "\xc2\xb5s"},
        Unit{1, 1000, "ms"},          Unit{1, 1, "s"},
        Unit{60, 1, "min"},           Unit{3600, 1, "h"},
        Unit{86400, 1, "d"},
    };
    std::string text(count);
    for (const auto& unit : units) {
        if (unit.numerator == numerator && unit.denominator == denominator) return text += unit.suffix;
    }
    text += "[" + decimal(static_cast<long long>(numerator));
    if (denominator != 1) text += "/" + decimal(static_cast<long long>(denominator));
    return text += "]s";
}

ListText::ListText(bool entries) : text_(entries ? "{" : "["), entries_(entries) {}

void ListText::add(std::string_view element) {
    if (shown_++ != 0) text_ += ", ";
    text_ += element;
}

void ListText::add(std::string_view key, std::string_view value) {
    if (shown_++ != 0) text_ += ", ";
    text_ += key;
    text_ += ": ";
    text_ += value;
}

std::string ListText::finish() && {
    if (skipped_ != 0) text_ += ", ... (" + decimal(static_cast<unsigned long long>(skipped_)) + " more)";
    text_ += entries_ ? '}' : ']';
    return std::move(text_);
}

std::string tuple_text(const std::string* parts, std::size_t count) {
    std::string text = "(";
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) text += ", ";
        text += parts[i];
    }
    return text += ")";
}

std::string equality_message(std::string_view left, std::string_view right, std::string_view difference) {
    std::string message = "assertion `left == right` failed\n  left: ";
    message += left;
    message += "\n right: ";
    message += right;
    if (!difference.empty()) {
        message += '\n';
        message += difference;
    }
    if (left == right) {
        // Without it the report would show no difference at all.
        message += "\n  note: the two sides show alike, but `left == right` is false";
    }
    return message;
}

namespace {

// Whether a code point is shown as a character beside its number: a scalar
// value that is no control, no noncharacter, not for private use and no
// format character that draws nothing.
bool drawn(std::uint32_t code_point) {
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return false;
    if (vesk::utf8::is_control(static_cast<char32_t>(code_point))) return false;
    if ((code_point >= 0xFDD0 && code_point <= 0xFDEF) || (code_point & 0xFFFE) == 0xFFFE) return false;
    if ((code_point >= 0xE000 && code_point <= 0xF8FF) || code_point >= 0xF0000) return false;
    return code_point != 0xAD && !(code_point >= 0x200B && code_point <= 0x200F) &&
           !(code_point >= 0x2028 && code_point <= 0x202E) && !(code_point >= 0x2060 && code_point <= 0x2064) &&
           code_point != 0xFEFF;
}

// `"..."` with every byte outside printable ASCII as \xHH.
std::string quoted_bytes(std::string_view text) {
    std::string out = "\"";
    for (const char byte : text) {
        const auto unit = static_cast<unsigned char>(byte);
        if (unit == '"' || unit == '\\') {
            out += '\\';
            out += byte;
        } else if (unit == '\n') {
            out += "\\n";
        } else if (unit == '\t') {
            out += "\\t";
        } else if (unit == '\r') {
            out += "\\r";
        } else if (unit == 0) {
            out += "\\0";
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += byte;
        } else {
            out += "\\x";
            vesk::utf8::append_hex(out, unit, 2, vesk::utf8::HexCase::upper);
        }
    }
    return out += '"';
}

// Whether a character may draw like another or like nothing: a combining
// mark, a space other than U+0020, or a character that draws nothing.
bool looks_like_another(std::uint32_t code_point) {
    const bool combining =
        (code_point >= 0x300 && code_point <= 0x36F) || (code_point >= 0x1AB0 && code_point <= 0x1AFF) ||
        (code_point >= 0x1DC0 && code_point <= 0x1DFF) || (code_point >= 0x20D0 && code_point <= 0x20FF) ||
        (code_point >= 0xFE20 && code_point <= 0xFE2F);
    const bool space = code_point == 0xA0 || (code_point >= 0x2000 && code_point <= 0x200A) || code_point == 0x202F ||
                       code_point == 0x205F || code_point == 0x3000;
    return combining || space || (code_point >= 0x80 && !drawn(code_point));
}

// The code points of `text`, which is well-formed.
std::vector<std::uint32_t> code_points(std::string_view text) {
    std::vector<std::uint32_t> points;
    for (std::size_t at = 0; at < text.size();) {
        const auto step = vesk::utf8::decode(text, at);
        points.push_back(static_cast<std::uint32_t>(step.code_point));
        at += step.length;
    }
    return points;
}

// For two unequal texts of well-formed UTF-8 that may look alike where they
// differ (a composed `é` beside `e` and a combining accent, a no-break space
// beside a space, a letter beside a look-alike from another script): both as
// bytes.
std::string bytes_note(std::string_view left, std::string_view right) {
    if (left == right || !vesk::utf8::is_valid(left) || !vesk::utf8::is_valid(right)) return {};
    const auto left_points = code_points(left);
    const auto right_points = code_points(right);
    // The stretches that differ: the common start and end left out.
    std::size_t start = 0;
    while (start < left_points.size() && start < right_points.size() && left_points[start] == right_points[start]) {
        ++start;
    }
    std::size_t left_end = left_points.size();
    std::size_t right_end = right_points.size();
    while (left_end > start && right_end > start && left_points[left_end - 1] == right_points[right_end - 1]) {
        --left_end;
        --right_end;
    }
    const auto any_alike = [start](const std::vector<std::uint32_t>& points, std::size_t end) {
        return std::any_of(points.begin() + static_cast<std::ptrdiff_t>(start),
                           points.begin() + static_cast<std::ptrdiff_t>(end), looks_like_another);
    };
    const bool one_each = left_end - start == 1 && right_end - start == 1;
    const bool look_alike_letter = one_each && (left_points[start] < 0x80) != (right_points[start] < 0x80);
    if (!any_alike(left_points, left_end) && !any_alike(right_points, right_end) && !look_alike_letter) return {};
    return "  note: the texts may look alike where they differ; as bytes:\n  left: " + quoted_bytes(left) +
           "\n right: " + quoted_bytes(right);
}

}  // namespace

std::string code_point(std::uint32_t value) {
    std::string text = "U+";
    vesk::utf8::append_hex(text, value, 4, vesk::utf8::HexCase::upper);
    if (!drawn(value)) return text;
    // The character itself, as UTF-8.
    char bytes[4];
    std::size_t length = 0;
    if (value < 0x80) {
        bytes[length++] = static_cast<char>(value);
    } else if (value < 0x800) {
        bytes[length++] = static_cast<char>(0xC0 | (value >> 6));
        bytes[length++] = static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        bytes[length++] = static_cast<char>(0xE0 | (value >> 12));
        bytes[length++] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (value & 0x3F));
    } else {
        bytes[length++] = static_cast<char>(0xF0 | (value >> 18));
        bytes[length++] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (value & 0x3F));
    }
    std::string character;
    vesk::utf8::append_escaped(character, std::string_view(bytes, length), {.quote = '\''});
    return text + " " + character;
}

std::string code_unit(std::uint8_t value) {
    if (value < 0x80) return code_point(value);
    std::string text = "0x";
    vesk::utf8::append_hex(text, value, 2, vesk::utf8::HexCase::upper);
    return text + " (a UTF-8 code unit)";
}

std::string text_difference(std::string_view left, std::string_view right) {
    const std::string bytes = bytes_note(left, right);
    std::string where = place_of_difference(left, right);
    if (bytes.empty()) return where;
    return where.empty() ? bytes : where + "\n" + bytes;
}

std::string place_of_difference(std::string_view left, std::string_view right) {
    const bool several_lines = left.find('\n') != std::string_view::npos || right.find('\n') != std::string_view::npos;
    if (!several_lines && left.size() <= long_text && right.size() <= long_text) return {};
    const auto at = static_cast<std::size_t>(std::mismatch(left.begin(), left.end(), right.begin(), right.end()).first -
                                             left.begin());
    if (at == left.size() && at == right.size()) return {};
    const auto before = left.substr(0, at);
    const auto line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const auto column = column_of(left.substr(line_start), at - line_start);
    if (!several_lines) return "  note: first difference at column " + decimal(static_cast<unsigned long long>(column));
    const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    return "  note: first difference at line " + decimal(static_cast<unsigned long long>(line)) + ", column " +
           decimal(static_cast<unsigned long long>(column)) + ":\n  left: " + quoted(line_from(left, line_start)) +
           "\n right: " + quoted(line_from(right, line_start));
}

std::string range_difference(const RangeDifference& difference) {
    const bool same_length = difference.left_length == difference.right_length;
    const std::string lengths = "lengths " + decimal(static_cast<unsigned long long>(difference.left_length)) +
                                " and " + decimal(static_cast<unsigned long long>(difference.right_length));
    if (!difference.index) return same_length ? std::string() : "  note: " + lengths;
    if (same_length && *difference.index == difference.left_length) return {};
    std::string text =
        "  note: first difference at index " + decimal(static_cast<unsigned long long>(*difference.index));
    if (!same_length) text += " (" + lengths + ")";
    if (difference.left_element && difference.right_element) {
        text += ":\n  left: " + *difference.left_element + "\n right: " + *difference.right_element;
    }
    return text;
}

}  // namespace testkit::detail
