// Checks for use inside a case. A failed check (TESTKIT_CHECK*) throws
// testkit::CaseFailure, which ends the case at once; the harness reports it
// as the case's failure. A failed non-fatal check (TESTKIT_SOFT_CHECK*)
// records the same report and lets the case go on; the case then fails.
//
// Positions: under g++ a check reports the line and column where its
// invocation starts; under clang, where it ends (see source_position.hpp).
#pragma once

#include <cstdint>
#include <iterator>
#include <limits>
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

#include "testkit/context.hpp"
#include "testkit/show.hpp"
#include "testkit/source_position.hpp"

namespace testkit {

// Deliberately not a std::exception, so that a case's own
// `catch (const std::exception&)` does not swallow a failed check.
class CaseFailure {
public:
    // Records the stack of the calling thread and the texts of its notes.
    CaseFailure(std::string message, SourcePosition where, std::string details = {});

    [[nodiscard]] const std::string& message() const noexcept { return message_; }
    // What the report shows below the message, unless the suite keeps the
    // classic messages (see SuiteSettings): the values of a comparison
    // inside TESTKIT_CHECK, the expressions of a check's two operands.
    [[nodiscard]] const std::string& details() const noexcept { return details_; }
    [[nodiscard]] SourcePosition position() const noexcept { return {file_, line_, column_}; }
    // Return addresses, innermost first; symbolized only when asked for.
    [[nodiscard]] std::span<void* const> frames() const noexcept { return frames_; }
    // The scoped notes in force where the check failed, outermost first.
    [[nodiscard]] const std::vector<std::string>& notes() const noexcept { return notes_; }

private:
    std::string message_;
    std::string details_;
    // A copy: a file name made at run time is gone once the case has unwound.
    std::string file_;
    std::uint32_t line_;
    std::uint32_t column_;
    std::vector<std::string> notes_;
    std::vector<void*> frames_;
};

// Ends the case with a failed check reporting `message` at `where`; for a
// suite's own checks.
[[noreturn]] void fail(std::string message, SourcePosition where);

// Records a failed check reporting `message` at `where`, and returns: the
// case goes on and fails at its end. Outside a case's threads (no case to
// record it for) it ends the thread's work as fail() does.
void record_failure(std::string message, SourcePosition where);

namespace detail {

// The position of the calling thread's last check to pass, named in the
// report of an exception that then escapes its case: every passing check
// stores its position here, and does nothing more.
extern constinit thread_local SourcePosition last_passed_check;

inline void passed(SourcePosition where) noexcept { last_passed_check = where; }

// fail() and record_failure() with the failure's details (see CaseFailure).
[[noreturn]] void fail_with_details(std::string message, std::string details, SourcePosition where);
void record_failure_with_details(std::string message, std::string details, SourcePosition where);

template <class Text>
[[nodiscard]] std::string to_message(Text&& text) {
    return std::string(std::forward<Text>(text));
}

// Integers other than bool and the character types: two of them compare by
// value, as std::cmp_equal and kin do, whatever their signedness (-1 < 1U).
template <class T>
inline constexpr bool is_integer_number =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
    !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

template <class T>
inline constexpr bool is_char_pointer =
    std::is_same_v<std::remove_cv_t<T>, char*> || std::is_same_v<std::remove_cv_t<T>, const char*>;

template <class T>
inline constexpr bool is_char_array =
    std::rank_v<T> == 1 && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>;

// The text of a char array up to its first NUL; none when it holds no NUL
// (bytes, not a C string).
template <class Array>
[[nodiscard]] std::optional<std::string_view> array_c_string(const Array& array) {
    const std::string_view whole(array, std::extent_v<Array>);
    const auto end = whole.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    return whole.substr(0, end);
}

// The order of the C string at `pointer` and `text` (which holds no NUL), as
// strcmp gives it, a null pointer before any text. The pointer is read no
// further than the first difference.
[[nodiscard]] int c_string_order(const char* pointer, std::string_view text) noexcept;

// Whether two operands compared as texts, and if so their order, as strcmp
// gives it.
struct TextOrder {
    bool texts = false;
    int order = 0;
};

// A char pointer beside a char array that holds a C string (every string
// literal does) is taken to be a C string too, and the two compare as texts.
// Otherwise a char pointer beside another, beside bytes without a NUL or
// beside nullptr compares as an address, as `==` does, and is never read,
// since a pointer into bytes that hold no NUL has no end to read to.
template <class Left, class Right>
[[nodiscard]] TextOrder text_order(const Left& left, const Right& right) {
    if constexpr (is_char_pointer<Left> && is_char_array<Right>) {
        const auto text = array_c_string(right);
        if (!text) return {};
        return {true, c_string_order(left, *text)};
    } else if constexpr (is_char_array<Left> && is_char_pointer<Right>) {
        const TextOrder reversed = text_order(right, left);
        return {reversed.texts, -reversed.order};
    } else {
        return {};
    }
}

// Operands of which a char pointer may have been compared as an address.
template <class Left, class Right>
inline constexpr bool may_compare_char_addresses = [] {
    const bool left = is_char_pointer<Left> || is_char_array<Left> || std::is_null_pointer_v<Left>;
    const bool right = is_char_pointer<Right> || is_char_array<Right> || std::is_null_pointer_v<Right>;
    return left && right && (is_char_pointer<Left> || is_char_pointer<Right>);
}();

// What a failed comparison of two char pointers as addresses adds: how to
// compare the texts.
inline constexpr std::string_view char_pointers_note =
    "  note: `char` pointers compare as addresses; to compare the texts they point to, compare `std::string_view`s";

// An operand compared as an address, shown so.
template <class Chars>
[[nodiscard]] std::string char_address(const Chars& chars) {
    if constexpr (std::is_null_pointer_v<Chars>) {
        return "nullptr";
    } else {
        return address(reinterpret_cast<std::uintptr_t>(static_cast<const char*>(chars)));
    }
}

// Integers by value; two char arrays (whose bounds are known) by their texts,
// up to the first NUL; a char pointer beside a char array holding a C string
// by their texts (see text_order); anything else by `==`.
template <class Actual, class Expected>
[[nodiscard]] bool equal(const Actual& actual, const Expected& expected) {
    if constexpr (is_integer_number<Actual> && is_integer_number<Expected>) {
        return std::cmp_equal(actual, expected);
    } else if constexpr (is_char_array<Actual> && is_char_array<Expected>) {
        return c_string_text(actual) == c_string_text(expected);
    } else {
        if constexpr (is_char_array<Actual> || is_char_array<Expected>) {
            if (const TextOrder order = text_order(actual, expected); order.texts) return order.order == 0;
        }
        return static_cast<bool>(actual == expected);
    }
}

// The message of a failed equality: both sides shown, or, for a char pointer
// compared as an address, both addresses and, when both may point at texts,
// how to compare those.
template <class Actual, class Expected>
[[nodiscard]] std::string unequal_message(const Actual& actual, const Expected& expected) {
    if constexpr (may_compare_char_addresses<Actual, Expected>) {
        if (!text_order(actual, expected).texts) {
            const bool texts = !std::is_null_pointer_v<Actual> && !std::is_null_pointer_v<Expected>;
            return equality_message(char_address(actual), char_address(expected),
                                    texts ? char_pointers_note : std::string_view());
        }
    }
    return equality_message(show(actual), show(expected), first_difference(actual, expected));
}

template <class Actual, class Expected>
[[nodiscard]] std::optional<std::string> equality_failure(const Actual& actual, const Expected& expected) {
    if (equal(actual, expected)) return std::nullopt;
    return unequal_message(actual, expected);
}

template <class Actual, class Expected>
void check_equal(const Actual& actual, const Expected& expected, std::string_view actual_text,
                 std::string_view expected_text, SourcePosition where);

inline constexpr std::string_view success_expected = "expected a success, but the result holds an error: ";
inline constexpr std::string_view value_expected = "expected a value to be present, but it was empty";

// Moves the success value out of `result` (which is left moved-from).
template <class Result>
[[nodiscard]] auto expect_success(Result&& result, SourcePosition where) {
    if (!result.has_value()) {
        fail(std::string(success_expected) + show(result.error()), where);
    }
    passed(where);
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
    passed(where);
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
    passed(where);
    if constexpr (std::is_lvalue_reference_v<Variant>) {
        return static_cast<const Alternative&>(*held);
    } else {
        return Alternative(std::move(*std::get_if<Alternative>(&value)));
    }
}

// Where a failed check goes: `fail` ends the case, `record_failure` lets it
// go on. Every check form is written once over this.
using Reporter = void (*)(std::string, SourcePosition);

// `assertion `left OP right` failed` and both sides.
[[nodiscard]] std::string comparison_message(std::string_view relation, std::string_view left, std::string_view right);

enum class Relation { equal, not_equal, less, less_equal, greater, greater_equal };

// Integers by value, two char arrays by their texts, a char pointer beside a
// char array holding a C string by their texts (see text_order), anything
// else by its operator.
template <Relation relation, class Left, class Right>
[[nodiscard]] bool holds(const Left& left, const Right& right) {
    if constexpr (relation == Relation::equal) {
        return equal(left, right);
    } else if constexpr (is_integer_number<Left> && is_integer_number<Right>) {
        if constexpr (relation == Relation::not_equal) {
            return std::cmp_not_equal(left, right);
        } else if constexpr (relation == Relation::less) {
            return std::cmp_less(left, right);
        } else if constexpr (relation == Relation::less_equal) {
            return std::cmp_less_equal(left, right);
        } else if constexpr (relation == Relation::greater) {
            return std::cmp_greater(left, right);
        } else {
            return std::cmp_greater_equal(left, right);
        }
    } else if constexpr (is_char_array<Left> && is_char_array<Right>) {
        return holds<relation>(*c_string_text(left), *c_string_text(right));
    } else if constexpr (relation == Relation::not_equal) {
        return !equal(left, right);
    } else {
        if constexpr (is_char_array<Left> || is_char_array<Right>) {
            if (const TextOrder order = text_order(left, right); order.texts) return holds<relation>(order.order, 0);
        }
        if constexpr (relation == Relation::less) {
            return static_cast<bool>(left < right);
        } else if constexpr (relation == Relation::less_equal) {
            return static_cast<bool>(left <= right);
        } else if constexpr (relation == Relation::greater) {
            return static_cast<bool>(left > right);
        } else {
            return static_cast<bool>(left >= right);
        }
    }
}

// The message of a comparison that does not hold: `assertion `left OP
// right` failed`, both sides, and what the equality's message adds.
template <Relation relation, class Left, class Right>
[[nodiscard]] std::string failed_comparison(const Left& left, const Right& right) {
    if constexpr (relation == Relation::equal) return unequal_message(left, right);
    constexpr std::string_view names[] = {"==", "!=", "<", "<=", ">", ">="};
    const std::string_view name = names[static_cast<int>(relation)];
    if constexpr (may_compare_char_addresses<Left, Right>) {
        if (!text_order(left, right).texts) {
            std::string message = comparison_message(name, char_address(left), char_address(right));
            if (!std::is_null_pointer_v<Left> && !std::is_null_pointer_v<Right>) {
                message += "\n" + std::string(char_pointers_note);
            }
            return message;
        }
    }
    return comparison_message(name, show(left), show(right));
}

template <Relation relation, class Left, class Right>
[[nodiscard]] std::optional<std::string> comparison_failure(const Left& left, const Right& right) {
    if (holds<relation>(left, right)) return std::nullopt;
    return failed_comparison<relation>(left, right);
}

// The details of a failed check of two operands: their expressions as
// written, ` where: left is `a`, right is `b``.
[[nodiscard]] std::string operands_details(std::string_view left, std::string_view right);

template <class Actual, class Expected>
void check_equal(const Actual& actual, const Expected& expected, std::string_view actual_text,
                 std::string_view expected_text, SourcePosition where) {
    if (!equal(actual, expected)) {
        fail_with_details(unequal_message(actual, expected), operands_details(actual_text, expected_text), where);
    }
    passed(where);
}

// The report of a failure with details, as `report` (fail or record_failure)
// would make it without. Compared at run time: a sanitizer build does not
// take two functions' addresses as constants.
template <Reporter report>
void report_with_details(std::string message, std::string details, SourcePosition where) {
    if (report == &fail) {
        fail_with_details(std::move(message), std::move(details), where);
    } else {
        record_failure_with_details(std::move(message), std::move(details), where);
    }
}

// `assertion failed: CONDITION`.
[[nodiscard]] std::string condition_failed(std::string_view condition);
// What a comparison's message shows below its first line (`assertion `left
// OP right` failed`): the two values and any note.
[[nodiscard]] std::string compared_values(std::string_view compared);

// A comparison inside TESTKIT_CHECK, evaluated: its operands, kept for the
// message until the end of the check's full expression.
template <Relation relation, class Left, class Right>
struct Compared {
    const Left& left;
    const Right& right;
    bool passed;
    // For `a == b && c`: the built-in `&&` and `||`, which evaluate their
    // right side only when needed.
    explicit operator bool() const noexcept { return passed; }
};

// The first operand of the condition of TESTKIT_CHECK, caught before any
// comparison that follows it: `Decompose() <= a == b` groups as
// `(Decompose() <= a) == b`, as `<=` binds tighter than `==` and groups
// from the left with `<`.
template <class Value>
struct Operand {
    const Value& value;

    // A lone value, or the left side of `&&`, `||` or `?:`.
    explicit operator bool() const { return static_cast<bool>(value); }

    template <class Right>
    Compared<Relation::equal, Value, Right> operator==(const Right& right) const {
        return {value, right, holds<Relation::equal>(value, right)};
    }
    template <class Right>
    Compared<Relation::not_equal, Value, Right> operator!=(const Right& right) const {
        return {value, right, holds<Relation::not_equal>(value, right)};
    }
    template <class Right>
    Compared<Relation::less, Value, Right> operator<(const Right& right) const {
        return {value, right, holds<Relation::less>(value, right)};
    }
    template <class Right>
    Compared<Relation::less_equal, Value, Right> operator<=(const Right& right) const {
        return {value, right, holds<Relation::less_equal>(value, right)};
    }
    template <class Right>
    Compared<Relation::greater, Value, Right> operator>(const Right& right) const {
        return {value, right, holds<Relation::greater>(value, right)};
    }
    template <class Right>
    Compared<Relation::greater_equal, Value, Right> operator>=(const Right& right) const {
        return {value, right, holds<Relation::greater_equal>(value, right)};
    }
    // `a & b`, `a | b`, `a ^ b`: no comparison to show, the value goes on
    // as it would.
    template <class Right>
    auto operator&(const Right& right) const -> decltype(value & right) {
        return value & right;
    }
    template <class Right>
    auto operator|(const Right& right) const -> decltype(value | right) {
        return value | right;
    }
    template <class Right>
    auto operator^(const Right& right) const -> decltype(value ^ right) {
        return value ^ right;
    }
};

struct Decompose {
    template <class Value>
    Operand<Value> operator<=(const Value& value) const noexcept {
        return {value};
    }
};

// Reports a condition that does not hold: a comparison with both values...
template <Reporter report, Relation relation, class Left, class Right>
void check_condition(const Compared<relation, Left, Right>& compared, std::string_view condition,
                     SourcePosition where) {
    if (!compared.passed) {
        report_with_details<report>(condition_failed(condition),
                                    compared_values(failed_comparison<relation>(compared.left, compared.right)), where);
    } else {
        passed(where);
    }
}

// ... and anything else (a lone value, `a && b`) as written.
template <Reporter report, class Result>
void check_condition(const Result& result, std::string_view condition, SourcePosition where) {
    if (!static_cast<bool>(result)) {
        report(condition_failed(condition), where);
    } else {
        passed(where);
    }
}

// The distance in units in the last place between two finite numbers or
// zeros (+0 and -0 are 0 apart).
[[nodiscard]] std::uint64_t ulp_distance(double left, double right) noexcept;
[[nodiscard]] std::uint64_t ulp_distance(float left, float right) noexcept;

// Shared wording of the floating-point checks.
[[nodiscard]] std::string near_message(std::string_view condition, std::string_view left, std::string_view right,
                                       std::string_view difference, std::string_view last_line);

// Without <cmath>, which every suite file would otherwise compile.
template <class Number>
[[nodiscard]] constexpr bool is_infinite(Number number) noexcept {
    return number == std::numeric_limits<Number>::infinity() || number == -std::numeric_limits<Number>::infinity();
}

// Near when |left - right| <= tolerance; NaN is near nothing, an infinity
// only itself. Compared in the common type of the three (at least double).
template <class Left, class Right, class Tolerance>
[[nodiscard]] std::optional<std::string> near_failure(const Left& left, const Right& right,
                                                      const Tolerance& tolerance) {
    static_assert(std::is_arithmetic_v<Left> && std::is_arithmetic_v<Right> && std::is_arithmetic_v<Tolerance>,
                  "TESTKIT_CHECK_NEAR compares numbers");
    using Number = std::common_type_t<Left, Right, Tolerance, double>;
    const auto a = static_cast<Number>(left);
    const auto b = static_cast<Number>(right);
    const auto limit = static_cast<Number>(tolerance);
    if (!(limit >= 0)) {
        return "the tolerance of TESTKIT_CHECK_NEAR must be a number >= 0, not " + show(tolerance);
    }
    const bool near = is_infinite(a) || is_infinite(b) ? a == b : (a < b ? b - a : a - b) <= limit;
    if (near) return std::nullopt;
    return near_message("|left - right| <= tolerance", show(left), show(right), show(Number(a - b)),
                        "  tolerance: " + show(tolerance));
}

inline constexpr std::uint64_t default_ulps = 4;

// Near when at most `ulps` representable numbers apart, in the common type
// of the two (float or double). NaN is near nothing, an infinity only itself.
template <class Left, class Right>
[[nodiscard]] std::optional<std::string> ulp_failure(const Left& left, const Right& right, std::uint64_t ulps) {
    using Number = std::common_type_t<Left, Right>;
    static_assert(std::is_same_v<Number, float> || std::is_same_v<Number, double>,
                  "TESTKIT_CHECK_ULP compares float or double numbers");
    const auto a = static_cast<Number>(left);
    const auto b = static_cast<Number>(right);
    std::string distance;
    if (a != a || b != b) {  // NaN
        distance = "none: NaN is near nothing";
    } else if (is_infinite(a) || is_infinite(b)) {
        if (a == b) return std::nullopt;
        distance = "none: an infinity is near only itself";
    } else {
        const std::uint64_t apart = ulp_distance(a, b);
        if (apart <= ulps) return std::nullopt;
        distance = std::to_string(apart);
    }
    return near_message("left and right within " + std::to_string(ulps) + " ULPs", show(left), show(right),
                        show(Number(a - b)), "  ULP distance: " + distance);
}

// `assertion `WHAT` failed` and the two values under their names.
[[nodiscard]] std::string pair_message(std::string_view what, std::string_view first_name, std::string_view first,
                                       std::string_view second_name, std::string_view second);

enum class TextRelation { contains, starts_with, ends_with };

template <TextRelation relation, class Text, class Part>
[[nodiscard]] std::optional<std::string> text_failure(const Text& text, const Part& part) {
    static_assert(is_text<Text>, "the first argument must be a text (a string, string_view or C string)");
    const auto whole = text_of(text);
    bool found = false;
    if constexpr (std::is_same_v<Part, char>) {
        const std::string_view piece(&part, 1);
        found = whole && (relation == TextRelation::contains      ? whole->find(piece) != whole->npos
                          : relation == TextRelation::starts_with ? whole->starts_with(piece)
                                                                  : whole->ends_with(piece));
    } else {
        static_assert(is_text<Part>, "the second argument must be a text or a char");
        const auto piece = text_of(part);
        found = whole && piece &&
                (relation == TextRelation::contains      ? whole->find(*piece) != whole->npos
                 : relation == TextRelation::starts_with ? whole->starts_with(*piece)
                                                         : whole->ends_with(*piece));
    }
    if (found) return std::nullopt;
    constexpr std::string_view what[] = {"text contains part", "text starts with prefix", "text ends with suffix"};
    constexpr std::string_view part_name[] = {"part", "prefix", "suffix"};
    return pair_message(what[static_cast<int>(relation)], "text", show(text), part_name[static_cast<int>(relation)],
                        show(part));
}

// A text contains a text (or a char); any other range contains an element
// equal to `needle`.
template <class Haystack, class Needle>
[[nodiscard]] std::optional<std::string> contains_failure(const Haystack& haystack, const Needle& needle) {
    if constexpr (is_text<Haystack>) {
        return text_failure<TextRelation::contains>(haystack, needle);
    } else {
        static_assert(
            requires(const Haystack& range) { std::begin(range) != std::end(range); },
            "TESTKIT_CHECK_CONTAINS takes a text or a range as its first argument");
        for (const auto& element : haystack) {
            if (equal(element, needle)) return std::nullopt;
        }
        std::string message = pair_message("range contains element", "range", show(haystack), "element", show(needle));
        using Element = std::remove_cvref_t<decltype(*std::begin(haystack))>;
        if constexpr (is_char_pointer<Element> && is_char_pointer<Needle>) {
            message += "\n" + std::string(char_pointers_note);
        }
        return message;
    }
}

[[nodiscard]] std::string same_elements_message(std::string_view left, std::string_view right,
                                                const std::vector<std::string>& only_left,
                                                const std::vector<std::string>& only_right);

// The two ranges hold equal elements, each as often, in any order. Only
// `==` is asked of the elements.
template <class Left, class Right>
[[nodiscard]] std::optional<std::string> same_elements_failure(const Left& left, const Right& right) {
    static_assert(
        requires(const Left& one, const Right& other) {
            std::begin(one) != std::end(one);
            std::begin(other) != std::end(other);
        },
        "TESTKIT_CHECK_SAME_ELEMENTS compares two ranges");
    std::vector<bool> matched(static_cast<std::size_t>(std::distance(std::begin(right), std::end(right))), false);
    std::vector<std::string> only_left;
    for (const auto& element : left) {
        std::size_t index = 0;
        bool found = false;
        for (const auto& other : right) {
            if (!matched[index] && equal(element, other)) {
                matched[index] = true;
                found = true;
                break;
            }
            ++index;
        }
        if (!found) only_left.push_back(show(element));
    }
    std::vector<std::string> only_right;
    std::size_t index = 0;
    for (const auto& other : right) {
        if (!matched[index++]) only_right.push_back(show(other));
    }
    if (only_left.empty() && only_right.empty()) return std::nullopt;
    std::string message = same_elements_message(show(left), show(right), only_left, only_right);
    using LeftElement = std::remove_cvref_t<decltype(*std::begin(left))>;
    using RightElement = std::remove_cvref_t<decltype(*std::begin(right))>;
    if constexpr (is_char_pointer<LeftElement> && is_char_pointer<RightElement>) {
        message += "\n" + std::string(char_pointers_note);
    }
    return message;
}

// Inside a catch handler: what was thrown, as the type's name, followed for
// a std::exception by ": " and what(), and for a std::string,
// std::string_view or C string by ": " and the text.
[[nodiscard]] std::string thrown_description();

// Inside a catch (...) handler of an exception check: what was thrown, as
// thrown_description gives it. A failed fatal check's CaseFailure, and the
// unwinding of a thread that ends itself, go on instead.
[[nodiscard]] std::string thrown_instead();

// The what() of an exception of a class that has one.
template <class Exception>
[[nodiscard]] std::string_view what_of(const Exception& exception) {
    if constexpr (requires { exception.what(); }) {
        return exception.what();
    } else {
        static_assert(sizeof(Exception) == 0, "TESTKIT_CHECK_THROWS_WITH needs an exception type with what()");
        return {};
    }
}

[[nodiscard]] std::string throws_with_message(std::string_view expression, std::string_view type,
                                              std::string_view expected, std::string_view actual);

}  // namespace detail
}  // namespace testkit

// Fails with `assertion failed: ` and the condition as written. Variadic so
// that a condition with unparenthesized template commas still works.
#define TESTKIT_CHECK(...) TESTKIT_DETAIL_CHECK(::testkit::fail, #__VA_ARGS__, __VA_ARGS__)

// The condition is caught as `Decompose() <= CONDITION`, which g++ would
// warn about as a comparison in need of parentheses, in the user's code.
#define TESTKIT_DETAIL_CHECK(reporter, condition, ...)                                                             \
    do {                                                                                                           \
        _Pragma("GCC diagnostic push")                                                                             \
            _Pragma("GCC diagnostic ignored \"-Wparentheses\"")::testkit::detail::check_condition<reporter>(       \
                (::testkit::detail::Decompose() <= __VA_ARGS__), condition, ::testkit::SourcePosition::current()); \
        _Pragma("GCC diagnostic pop")                                                                              \
    } while (false)

// Fails with `message` alone (anything a std::string can be made from); the
// message is only evaluated when the check fails.
#define TESTKIT_CHECK_MSG(condition, message)                                                              \
    do {                                                                                                   \
        if (!static_cast<bool>(condition)) {                                                               \
            ::testkit::fail(::testkit::detail::to_message(message), ::testkit::SourcePosition::current()); \
        }                                                                                                  \
        ::testkit::detail::passed(::testkit::SourcePosition::current());                                   \
    } while (false)

// Passes when `actual == expected` (two integers by value, two char arrays
// by their texts); otherwise shows both through testkit::show, and the two
// expressions as written. Each argument is evaluated once.
#define TESTKIT_CHECK_EQ(actual, expected) \
    ::testkit::detail::check_equal((actual), (expected), #actual, #expected, ::testkit::SourcePosition::current())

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

// Every check below has a fatal form, TESTKIT_CHECK_*, which ends the case,
// and a non-fatal one, TESTKIT_SOFT_CHECK_*, which records the failure and
// lets the case go on. Each argument is evaluated once.

// Reports the message that `failure` (an optional<std::string>) holds, if any.
#define TESTKIT_DETAIL_REPORT_IF(reporter, ...)                                              \
    do {                                                                                     \
        if (auto testkit_reported_ = (__VA_ARGS__)) {                                        \
            reporter(::std::move(*testkit_reported_), ::testkit::SourcePosition::current()); \
        } else {                                                                             \
            ::testkit::detail::passed(::testkit::SourcePosition::current());                 \
        }                                                                                    \
    } while (false)

#define TESTKIT_SOFT_CHECK(...) TESTKIT_DETAIL_CHECK(::testkit::record_failure, #__VA_ARGS__, __VA_ARGS__)

#define TESTKIT_SOFT_CHECK_MSG(condition, message)                                                                   \
    do {                                                                                                             \
        if (!static_cast<bool>(condition)) {                                                                         \
            ::testkit::record_failure(::testkit::detail::to_message(message), ::testkit::SourcePosition::current()); \
        } else {                                                                                                     \
            ::testkit::detail::passed(::testkit::SourcePosition::current());                                         \
        }                                                                                                            \
    } while (false)

#define TESTKIT_SOFT_FAIL(message) \
    ::testkit::record_failure(::testkit::detail::to_message(message), ::testkit::SourcePosition::current())

// As TESTKIT_DETAIL_REPORT_IF, the message followed by the expressions of
// the two operands, `left` and `right` (each stringized by the check's own
// macro, so that a macro in them shows as written).
#define TESTKIT_DETAIL_REPORT_OPERANDS_IF(reporter, left, right, ...)                                          \
    do {                                                                                                       \
        if (auto testkit_failure_ = (__VA_ARGS__)) {                                                           \
            ::testkit::detail::report_with_details<reporter>(::std::move(*testkit_failure_),                   \
                                                             ::testkit::detail::operands_details(left, right), \
                                                             ::testkit::SourcePosition::current());            \
        } else {                                                                                               \
            ::testkit::detail::passed(::testkit::SourcePosition::current());                                   \
        }                                                                                                      \
    } while (false)

#define TESTKIT_SOFT_CHECK_EQ(actual, expected)                                      \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(::testkit::record_failure, #actual, #expected, \
                                      ::testkit::detail::equality_failure((actual), (expected)))

// Comparisons, showing both sides through testkit::show when they fail.
#define TESTKIT_DETAIL_COMPARE(reporter, relation, left_text, right_text, left, right) \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(                                                 \
        reporter, left_text, right_text,                                               \
        ::testkit::detail::comparison_failure<::testkit::detail::Relation::relation>((left), (right)))

#define TESTKIT_CHECK_NE(left, right) TESTKIT_DETAIL_COMPARE(::testkit::fail, not_equal, #left, #right, left, right)
#define TESTKIT_CHECK_LT(left, right) TESTKIT_DETAIL_COMPARE(::testkit::fail, less, #left, #right, left, right)
#define TESTKIT_CHECK_LE(left, right) TESTKIT_DETAIL_COMPARE(::testkit::fail, less_equal, #left, #right, left, right)
#define TESTKIT_CHECK_GT(left, right) TESTKIT_DETAIL_COMPARE(::testkit::fail, greater, #left, #right, left, right)
#define TESTKIT_CHECK_GE(left, right) TESTKIT_DETAIL_COMPARE(::testkit::fail, greater_equal, #left, #right, left, right)
#define TESTKIT_SOFT_CHECK_NE(left, right) \
    TESTKIT_DETAIL_COMPARE(::testkit::record_failure, not_equal, #left, #right, left, right)
#define TESTKIT_SOFT_CHECK_LT(left, right) \
    TESTKIT_DETAIL_COMPARE(::testkit::record_failure, less, #left, #right, left, right)
#define TESTKIT_SOFT_CHECK_LE(left, right) \
    TESTKIT_DETAIL_COMPARE(::testkit::record_failure, less_equal, #left, #right, left, right)
#define TESTKIT_SOFT_CHECK_GT(left, right) \
    TESTKIT_DETAIL_COMPARE(::testkit::record_failure, greater, #left, #right, left, right)
#define TESTKIT_SOFT_CHECK_GE(left, right) \
    TESTKIT_DETAIL_COMPARE(::testkit::record_failure, greater_equal, #left, #right, left, right)

// Floating point: within an absolute tolerance, or within a number of units
// in the last place (4 when not given).
#define TESTKIT_CHECK_NEAR(left, right, tolerance)                    \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(::testkit::fail, #left, #right, \
                                      ::testkit::detail::near_failure((left), (right), (tolerance)))
#define TESTKIT_SOFT_CHECK_NEAR(left, right, tolerance)                         \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(::testkit::record_failure, #left, #right, \
                                      ::testkit::detail::near_failure((left), (right), (tolerance)))
#define TESTKIT_CHECK_ULP(left, right)  \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(  \
        ::testkit::fail, #left, #right, \
        ::testkit::detail::ulp_failure((left), (right), ::testkit::detail::default_ulps))
#define TESTKIT_SOFT_CHECK_ULP(left, right)       \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(            \
        ::testkit::record_failure, #left, #right, \
        ::testkit::detail::ulp_failure((left), (right), ::testkit::detail::default_ulps))
#define TESTKIT_CHECK_ULPS(left, right, ulps)                         \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(::testkit::fail, #left, #right, \
                                      ::testkit::detail::ulp_failure((left), (right), (ulps)))
#define TESTKIT_SOFT_CHECK_ULPS(left, right, ulps)                              \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(::testkit::record_failure, #left, #right, \
                                      ::testkit::detail::ulp_failure((left), (right), (ulps)))

// Texts and ranges: a text contains a text or a char, starts or ends with
// one; a range contains an element; two ranges hold the same elements in any
// order, each as often.
#define TESTKIT_CHECK_CONTAINS(haystack, needle) \
    TESTKIT_DETAIL_REPORT_IF(::testkit::fail, ::testkit::detail::contains_failure((haystack), (needle)))
#define TESTKIT_SOFT_CHECK_CONTAINS(haystack, needle) \
    TESTKIT_DETAIL_REPORT_IF(::testkit::record_failure, ::testkit::detail::contains_failure((haystack), (needle)))
#define TESTKIT_CHECK_STARTS_WITH(text, prefix) \
    TESTKIT_DETAIL_REPORT_IF(                   \
        ::testkit::fail,                        \
        ::testkit::detail::text_failure<::testkit::detail::TextRelation::starts_with>((text), (prefix)))
#define TESTKIT_SOFT_CHECK_STARTS_WITH(text, prefix) \
    TESTKIT_DETAIL_REPORT_IF(                        \
        ::testkit::record_failure,                   \
        ::testkit::detail::text_failure<::testkit::detail::TextRelation::starts_with>((text), (prefix)))
#define TESTKIT_CHECK_ENDS_WITH(text, suffix) \
    TESTKIT_DETAIL_REPORT_IF(                 \
        ::testkit::fail,                      \
        ::testkit::detail::text_failure<::testkit::detail::TextRelation::ends_with>((text), (suffix)))
#define TESTKIT_SOFT_CHECK_ENDS_WITH(text, suffix) \
    TESTKIT_DETAIL_REPORT_IF(                      \
        ::testkit::record_failure,                 \
        ::testkit::detail::text_failure<::testkit::detail::TextRelation::ends_with>((text), (suffix)))
#define TESTKIT_CHECK_SAME_ELEMENTS(left, right)                      \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(::testkit::fail, #left, #right, \
                                      ::testkit::detail::same_elements_failure((left), (right)))
#define TESTKIT_SOFT_CHECK_SAME_ELEMENTS(left, right)                           \
    TESTKIT_DETAIL_REPORT_OPERANDS_IF(::testkit::record_failure, #left, #right, \
                                      ::testkit::detail::same_elements_failure((left), (right)))

// Exceptions. A failed fatal check inside `expression` is never taken for
// the expression's exception: it goes on and ends the case.
#define TESTKIT_DETAIL_THROWS_AS(reporter, expression, Type)                                                          \
    do {                                                                                                              \
        ::std::optional<::std::string> testkit_failure_;                                                              \
        try {                                                                                                         \
            static_cast<void>(expression);                                                                            \
            testkit_failure_ = "expected `" #expression "` to throw " #Type ", but nothing was thrown";               \
        } catch (const Type&) {                                                                                       \
        } catch (...) {                                                                                               \
            testkit_failure_ =                                                                                        \
                "expected `" #expression "` to throw " #Type ", but it threw " + ::testkit::detail::thrown_instead(); \
        }                                                                                                             \
        TESTKIT_DETAIL_REPORT_IF(reporter, ::std::move(testkit_failure_));                                            \
    } while (false)

#define TESTKIT_DETAIL_THROWS_WITH(reporter, expression, Type, message)                                               \
    do {                                                                                                              \
        ::std::optional<::std::string> testkit_failure_;                                                              \
        try {                                                                                                         \
            static_cast<void>(expression);                                                                            \
            testkit_failure_ = "expected `" #expression "` to throw " #Type ", but nothing was thrown";               \
        } catch (const Type& testkit_error_) {                                                                        \
            const ::std::string testkit_expected_ = ::testkit::detail::to_message(message);                           \
            const ::std::string_view testkit_what_ = ::testkit::detail::what_of(testkit_error_);                      \
            if (testkit_what_ != testkit_expected_) {                                                                 \
                testkit_failure_ =                                                                                    \
                    ::testkit::detail::throws_with_message(#expression, #Type, testkit_expected_, testkit_what_);     \
            }                                                                                                         \
        } catch (...) {                                                                                               \
            testkit_failure_ =                                                                                        \
                "expected `" #expression "` to throw " #Type ", but it threw " + ::testkit::detail::thrown_instead(); \
        }                                                                                                             \
        TESTKIT_DETAIL_REPORT_IF(reporter, ::std::move(testkit_failure_));                                            \
    } while (false)

#define TESTKIT_DETAIL_THROWS(reporter, expression)                                           \
    do {                                                                                      \
        ::std::optional<::std::string> testkit_failure_;                                      \
        try {                                                                                 \
            static_cast<void>(expression);                                                    \
            testkit_failure_ = "expected `" #expression "` to throw, but nothing was thrown"; \
        } catch (...) {                                                                       \
            static_cast<void>(::testkit::detail::thrown_instead());                           \
        }                                                                                     \
        TESTKIT_DETAIL_REPORT_IF(reporter, ::std::move(testkit_failure_));                    \
    } while (false)

#define TESTKIT_DETAIL_NOTHROW(reporter, expression)                                                            \
    do {                                                                                                        \
        ::std::optional<::std::string> testkit_failure_;                                                        \
        try {                                                                                                   \
            static_cast<void>(expression);                                                                      \
        } catch (...) {                                                                                         \
            testkit_failure_ =                                                                                  \
                "expected `" #expression "` not to throw, but it threw " + ::testkit::detail::thrown_instead(); \
        }                                                                                                       \
        TESTKIT_DETAIL_REPORT_IF(reporter, ::std::move(testkit_failure_));                                      \
    } while (false)

#define TESTKIT_CHECK_THROWS_AS(expression, Type) TESTKIT_DETAIL_THROWS_AS(::testkit::fail, expression, Type)
#define TESTKIT_SOFT_CHECK_THROWS_AS(expression, Type) \
    TESTKIT_DETAIL_THROWS_AS(::testkit::record_failure, expression, Type)
// Also compares the exception's what() with `message` (anything a
// std::string can be made from).
#define TESTKIT_CHECK_THROWS_WITH(expression, Type, message) \
    TESTKIT_DETAIL_THROWS_WITH(::testkit::fail, expression, Type, message)
#define TESTKIT_SOFT_CHECK_THROWS_WITH(expression, Type, message) \
    TESTKIT_DETAIL_THROWS_WITH(::testkit::record_failure, expression, Type, message)
#define TESTKIT_CHECK_THROWS(expression) TESTKIT_DETAIL_THROWS(::testkit::fail, expression)
#define TESTKIT_SOFT_CHECK_THROWS(expression) TESTKIT_DETAIL_THROWS(::testkit::record_failure, expression)
#define TESTKIT_CHECK_NOTHROW(expression) TESTKIT_DETAIL_NOTHROW(::testkit::fail, expression)
#define TESTKIT_SOFT_CHECK_NOTHROW(expression) TESTKIT_DETAIL_NOTHROW(::testkit::record_failure, expression)
