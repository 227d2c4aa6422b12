#include "testkit/check.hpp"

#include <array>
#include <charconv>

#include "testkit/backtrace.hpp"
#include "utf8/utf8.hpp"

namespace testkit::detail {
namespace {

template <class Number>
std::string shortest_text(Number number) {
    // Enough for the longest shortest form of a long double.
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    if (error != std::errc{}) return "(a number too long to show)";
    return std::string(buffer.data(), end);
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    utf8::append_quoted(out, text, '"', utf8::is_control);
    return out;
}

std::string quoted(char character) {
    std::string out;
    utf8::append_quoted(out, std::string_view(&character, 1), '\'', utf8::is_control);
    return out;
}

std::string shortest(double number) { return shortest_text(number); }
std::string shortest(float number) { return shortest_text(number); }
std::string shortest(long double number) { return shortest_text(number); }

std::string equality_message(std::string_view left, std::string_view right) {
    std::string message = "assertion `left == right` failed\n  left: ";
    message += left;
    message += "\n right: ";
    message += right;
    if (left == right) {
        // Without it the report would show no difference at all.
        message += "\n  note: the two sides show alike, but `left == right` is false";
    }
    return message;
}

}  // namespace testkit::detail

namespace testkit {

// Kept out of line so that skipping one frame skips exactly this constructor.
[[gnu::noinline]] CaseFailure::CaseFailure(std::string message, SourcePosition where)
    : message_(std::move(message)),
      file_(where.file),
      line_(where.line),
      column_(where.column),
      frames_(detail::capture_stack(1)) {}

void fail(std::string message, SourcePosition where) { throw CaseFailure(std::move(message), where); }

}  // namespace testkit
