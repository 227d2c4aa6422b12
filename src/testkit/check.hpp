// Checks for use inside a case. A failed check throws testkit::CaseFailure,
// which ends the case at once; the harness reports it as the case's failure.
//
// Positions: under g++ a check reports the line and column where its
// invocation starts; under clang, where it ends (see MacroAnchor).
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "testkit/show.hpp"
#include "testkit/source_position.hpp"

namespace testkit {

// Deliberately not a std::exception, so that a case's own
// `catch (const std::exception&)` does not swallow a failed check.
class CaseFailure {
public:
    // Records the stack of the calling thread.
    CaseFailure(std::string message, SourcePosition where);

    [[nodiscard]] const std::string& message() const noexcept { return message_; }
    [[nodiscard]] SourcePosition position() const noexcept { return {file_, line_, column_}; }
    // Return addresses, innermost first; symbolized only when asked for.
    [[nodiscard]] std::span<void* const> frames() const noexcept { return frames_; }

private:
    std::string message_;
    // A copy: a file name made at run time is gone once the case has unwound.
    std::string file_;
    std::uint32_t line_;
    std::uint32_t column_;
    std::vector<void*> frames_;
};

// Ends the case with a failed check reporting `message` at `where`; for a
// suite's own checks.
[[noreturn]] void fail(std::string message, SourcePosition where);

namespace detail {

template <class Text>
[[nodiscard]] std::string to_message(Text&& text) {
    return std::string(std::forward<Text>(text));
}

// Two C strings are equal when their texts are, not their addresses.
template <class Actual, class Expected>
[[nodiscard]] bool equal(const Actual& actual, const Expected& expected) {
    if constexpr (is_c_string<Actual> && is_c_string<Expected>) {
        return c_string_text(actual) == c_string_text(expected);
    } else {
        return static_cast<bool>(actual == expected);
    }
}

template <class Actual, class Expected>
void check_equal(const Actual& actual, const Expected& expected, SourcePosition where) {
    if (!equal(actual, expected)) {
        fail(equality_message(show(actual), show(expected), first_difference(actual, expected)), where);
    }
}

inline constexpr std::string_view success_expected = "expected a success, but the result holds an error: ";
inline constexpr std::string_view value_expected = "expected a value to be present, but it was empty";

// Moves the success value out of `result` (which is left moved-from).
template <class Result>
[[nodiscard]] auto expect_success(Result&& result, SourcePosition where) {
    if (!result.has_value()) {
        fail(std::string(success_expected) + show(result.error()), where);
    }
    if constexpr (requires { *result; }) {
        if constexpr (std::is_void_v<decltype(*result)>) {
            return;
        } else {
            return std::remove_cvref_t<decltype(*result)>(std::move(*result));
        }
    } else {
        return std::remove_cvref_t<decltype(result.value())>(std::move(result.value()));
    }
}

// A reference into an lvalue; the value itself (moved out) from a temporary,
// so that no reference outlives the temporary.
template <class Optional>
[[nodiscard]] decltype(auto) expect_present(Optional&& optional, SourcePosition where) {
    if (!static_cast<bool>(optional)) {
        fail(std::string(value_expected), where);
    }
    if constexpr (std::is_lvalue_reference_v<Optional>) {
        return *optional;
    } else {
        return std::remove_cvref_t<decltype(*optional)>(std::move(*optional));
    }
}

// A const reference into an lvalue variant; the alternative itself (moved
// out) from a temporary.
template <class Alternative, class Variant>
[[nodiscard]] decltype(auto) expect_alternative(Variant&& value, std::string_view description, SourcePosition where) {
    const auto* held = std::get_if<Alternative>(&value);
    if (held == nullptr) {
        fail("expected " + std::string(description) + ", got " + show(value), where);
    }
    if constexpr (std::is_lvalue_reference_v<Variant>) {
        return static_cast<const Alternative&>(*held);
    } else {
        return Alternative(std::move(*std::get_if<Alternative>(&value)));
    }
}

}  // namespace detail
}  // namespace testkit

// Fails with `assertion failed: ` and the condition as written. Variadic so
// that a condition with unparenthesized template commas still works.
#define TESTKIT_CHECK(...)                                                                            \
    do {                                                                                              \
        if (!static_cast<bool>(__VA_ARGS__)) {                                                        \
            ::testkit::fail("assertion failed: " #__VA_ARGS__, ::testkit::SourcePosition::current()); \
        }                                                                                             \
    } while (false)

// Fails with `message` alone (anything a std::string can be made from); the
// message is only evaluated when the check fails.
#define TESTKIT_CHECK_MSG(condition, message)                                                              \
    do {                                                                                                   \
        if (!static_cast<bool>(condition)) {                                                               \
            ::testkit::fail(::testkit::detail::to_message(message), ::testkit::SourcePosition::current()); \
        }                                                                                                  \
    } while (false)

// Passes when `actual == expected`, or when both are C strings of the same
// text; otherwise shows both through testkit::show. Each argument is
// evaluated once.
#define TESTKIT_CHECK_EQ(actual, expected) \
    ::testkit::detail::check_equal((actual), (expected), ::testkit::SourcePosition::current())

// An expression: the success value of an expected-like `result` (has_value(),
// operator* or value(), error()), moved out of it. On an error, fails with
// the error shown through testkit::show.
#define TESTKIT_EXPECT_SUCCESS(result) ::testkit::detail::expect_success((result), ::testkit::SourcePosition::current())

// An expression: the value inside an optional-like (anything testable as bool
// with operator*): a reference for an lvalue, the moved-out value for a
// temporary.
#define TESTKIT_EXPECT_PRESENT(optional) \
    ::testkit::detail::expect_present((optional), ::testkit::SourcePosition::current())

// An expression: the `Alternative` held by the std::variant `value`. Fails
// with `expected <description>, got <the variant, shown>`.
#define TESTKIT_EXPECT_VARIANT(Alternative, value, description) \
    ::testkit::detail::expect_alternative<Alternative>((value), (description), ::testkit::SourcePosition::current())

// Fails unconditionally with `message`.
#define TESTKIT_FAIL(message) \
    ::testkit::fail(::testkit::detail::to_message(message), ::testkit::SourcePosition::current())
