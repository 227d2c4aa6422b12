#include "testkit/show.hpp"

#include <algorithm>
#include <array>
#include <charconv>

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

std::string text_difference(std::string_view left, std::string_view right) {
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
