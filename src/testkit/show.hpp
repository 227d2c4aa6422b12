// How failed checks show values: testkit::Show<T>, the customisation point,
// and testkit::show. Every suite file includes this header, so the templates
// here only pick a form and hand the text work to show.cpp.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace testkit {

template <class T>
struct Show;

// A value as failed checks show it.
template <class T>
[[nodiscard]] std::string show(const T& value) {
    return Show<T>{}(value);
}

namespace detail {

template <class T>
inline constexpr bool is_std_string = false;
template <class Allocator>
inline constexpr bool is_std_string<std::basic_string<char, std::char_traits<char>, Allocator>> = true;

// A pointer to char or an array of char: a NUL-terminated text.
template <class T>
inline constexpr bool is_c_string =
    std::is_same_v<std::decay_t<T>, char*> || std::is_same_v<std::decay_t<T>, const char*>;

// The text of a C string, up to its NUL (within an array's bounds); none for
// a null pointer.
template <class T>
[[nodiscard]] std::optional<std::string_view> c_string_text(const T& value) {
    if constexpr (std::is_array_v<T>) {
        const std::string_view whole(value, std::extent_v<T>);
        return whole.substr(0, whole.find('\0'));
    } else {
        if (value == nullptr) return std::nullopt;
        return std::string_view(value);
    }
}

template <class T>
inline constexpr bool is_text = is_std_string<T> || std::is_same_v<T, std::string_view> || is_c_string<T>;

// The text of any of those; none for a null pointer.
template <class T>
[[nodiscard]] std::optional<std::string_view> text_of(const T& value) {
    if constexpr (is_c_string<T>) {
        return c_string_text(value);
    } else {
        return std::string_view(value);
    }
}

// std::filesystem::path, told by its shape so that this header need not
// include <filesystem>. A path is a range of paths: it is shown as a text.
template <class T>
concept path_like = requires(const T& value) {
    typename T::string_type;
    { value.native() } -> std::convertible_to<std::string_view>;
    value.filename();
    value.generic_string();
};

// std::chrono::duration, by its shape, for the same reason.
template <class T>
concept duration_like = requires(const T& value) {
    typename T::rep;
    T::period::num;
    T::period::den;
    { value.count() } -> std::same_as<typename T::rep>;
};

template <class T>
concept range = !std::is_array_v<T> && requires(const T& value) {
    std::begin(value) != std::end(value);
};

// Ranges of (key, value) entries, shown as {key: value, ...}.
template <class T>
concept map_like = requires(const T& value) {
    typename T::key_type;
    typename T::mapped_type;
    std::begin(value)->first;
    std::begin(value)->second;
};

// Whose order says nothing, so that no index of theirs is reported.
template <class T>
concept unordered = requires {
    typename T::hasher;
};

template <class T>
concept tuple_like = requires {
    std::tuple_size<T>::value;
};

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class T>
inline constexpr bool is_variant = false;
template <class... T>
inline constexpr bool is_variant<std::variant<T...>> = true;

// Converts to exactly E and to nothing else, so that `out << ExactlyEnum<E>`
// finds an operator<< written for E but not the stream's own for the number
// an unscoped enum converts to.
template <class E>
struct ExactlyEnum {
    template <class U>
    requires std::is_same_v<U, E>
    operator U() const;
};

template <class E>
concept streams_itself = requires(std::ostream& out, ExactlyEnum<E> value) {
    out << value;
};

// The name of T as the compiler writes it in __PRETTY_FUNCTION__
// (g++: `... [with T = NAME; ...]`, clang: `... [T = NAME]`).
template <class T>
[[nodiscard]] constexpr std::string_view pretty_type_name() {
    const std::string_view function = __PRETTY_FUNCTION__;
    const auto start = function.find("T = ") + 4;
    auto end = function.find(';', start);
    if (end == std::string_view::npos) end = function.rfind(']');
    return function.substr(start, end - start);
}

// The last component of a qualified name, so that g++ and clang agree
// (they spell anonymous namespaces and local scopes differently).
[[nodiscard]] constexpr std::string_view unqualified(std::string_view name) {
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
        if (c == '>' || c == ')' || c == ']' || c == '}') --depth;
        if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

// Worked out while compiling, once per enum type.
template <class T>
inline constexpr std::string_view type_name = unqualified(pretty_type_name<T>());

// `text` in double quotes, `character` in single quotes, escaped so that
// spaces at the ends, control characters and bytes that are not UTF-8 show.
[[nodiscard]] std::string quoted(std::string_view text);
[[nodiscard]] std::string quoted(char character);
// The shortest text that reads back as the same number.
[[nodiscard]] std::string shortest(double number);
[[nodiscard]] std::string shortest(float number);
[[nodiscard]] std::string shortest(long double number);
[[nodiscard]] std::string decimal(long long number);
[[nodiscard]] std::string decimal(unsigned long long number);
// `0x` and the address in hexadecimal; `nullptr` for 0.
[[nodiscard]] std::string address(std::uintptr_t address);
// `U+10046 '𐁆'`: a code point, with the character where it draws one.
[[nodiscard]] std::string code_point(std::uint32_t value);
// A char8_t: a code point below 0x80, else `0xC3 (a UTF-8 code unit)`.
[[nodiscard]] std::string code_unit(std::uint8_t value);
// `NAME(VALUE)`.
[[nodiscard]] std::string enum_value(std::string_view type, long long value);
[[nodiscard]] std::string enum_value(std::string_view type, unsigned long long value);
// `COUNT` and the unit of a duration of `numerator/denominator` seconds.
[[nodiscard]] std::string duration(std::string_view count, std::intmax_t numerator, std::intmax_t denominator);

// Only this many elements of a range are shown, then `... (N more)`.
inline constexpr std::size_t shown_elements = 32;

// The text of a list, built element by element.
class ListText {
public:
    // `[` ... `]`, or `{` ... `}` for entries.
    explicit ListText(bool entries);
    [[nodiscard]] bool full() const noexcept { return shown_ == shown_elements; }
    void add(std::string_view element);
    void add(std::string_view key, std::string_view value);
    // An element past the cap: counted, not shown.
    void skip() noexcept { ++skipped_; }
    [[nodiscard]] std::string finish() &&;

private:
    std::string text_;
    std::size_t shown_ = 0;
    std::size_t skipped_ = 0;
    bool entries_;
};

template <class Range>
[[nodiscard]] std::string show_range(const Range& range) {
    ListText list(map_like<Range>);
    for (const auto& element : range) {
        if (list.full()) {
            list.skip();
        } else if constexpr (map_like<Range>) {
            list.add(testkit::show(element.first), testkit::show(element.second));
        } else {
            list.add(testkit::show(element));
        }
    }
    return std::move(list).finish();
}

// `(a, b, ...)`.
[[nodiscard]] std::string tuple_text(const std::string* parts, std::size_t count);

template <class Tuple, std::size_t... I>
[[nodiscard]] std::string show_tuple(const Tuple& tuple, std::index_sequence<I...>) {
    using std::get;
    const std::array<std::string, sizeof...(I)> parts{testkit::show(get<I>(tuple))...};
    return tuple_text(parts.data(), parts.size());
}

}  // namespace detail

// How a value of type T is shown in a failed check. A suite specializes it
// (a constrained partial specialization works too) for the types it wants
// shown its own way; the specialization must be visible wherever the checks
// that show such values are, and it is used inside the values shown here too
// (the elements of a vector, the value in an optional...). Without one, see
// the list in src/testkit/README.md (Showing values). All of it is in this
// one template, with no partial specializations, so that a suite's own
// constrained specialization is never ambiguous with one of the harness's.
template <class T>
struct Show {
    std::string operator()(const T& value) const {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "true" : "false";
        } else if constexpr (std::is_same_v<T, char>) {
            return detail::quoted(value);
        } else if constexpr (detail::is_std_string<T> || std::is_same_v<T, std::string_view>) {
            return detail::quoted(std::string_view(value));
        } else if constexpr (detail::is_c_string<T>) {
            const auto text = detail::c_string_text(value);
            return text ? detail::quoted(*text) : "nullptr";
        } else if constexpr (detail::path_like<T>) {
            return detail::quoted(std::string_view(value.native()));
        } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
            return "nullptr";
        } else if constexpr (std::is_pointer_v<T>) {
            return detail::address(reinterpret_cast<std::uintptr_t>(value));
        } else if constexpr (std::is_enum_v<T>) {
            if constexpr (detail::streams_itself<T>) {
                std::ostringstream out;
                out << value;
                return std::move(out).str();
            } else {
                using Number = std::underlying_type_t<T>;
                if constexpr (std::is_signed_v<Number>) {
                    return detail::enum_value(detail::type_name<T>, static_cast<long long>(value));
                } else {
                    return detail::enum_value(detail::type_name<T>, static_cast<unsigned long long>(value));
                }
            }
        } else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>) {
            return detail::code_point(static_cast<std::uint32_t>(value));
        } else if constexpr (std::is_same_v<T, char8_t>) {
            return detail::code_unit(static_cast<std::uint8_t>(value));
        } else if constexpr (std::is_integral_v<T> && sizeof(T) <= sizeof(long long)) {
            // Also signed char and unsigned char (std::uint8_t): numbers, not
            // characters.
            if constexpr (std::is_signed_v<T>) {
                return detail::decimal(static_cast<long long>(value));
            } else {
                return detail::decimal(static_cast<unsigned long long>(value));
            }
        } else if constexpr (std::is_floating_point_v<T>) {
            return detail::shortest(value);
        } else if constexpr (detail::duration_like<T>) {
            return detail::duration(testkit::show(value.count()), T::period::num, T::period::den);
        } else if constexpr (std::is_same_v<T, std::nullopt_t>) {
            return "nullopt";
        } else if constexpr (detail::is_optional<T>) {
            return value ? testkit::show(*value) : "nullopt";
        } else if constexpr (std::is_same_v<T, std::monostate>) {
            return "monostate";
        } else if constexpr (detail::is_variant<T>) {
            if (value.valueless_by_exception()) return "(a variant without a value)";
            return std::visit([](const auto& held) { return testkit::show(held); }, value);
        } else if constexpr (std::is_array_v<T>) {
            // Before operator<<, which would show the address it decays to.
            return detail::show_range(value);
        } else if constexpr (requires(std::ostream & out) { out << value; }) {
            std::ostringstream out;
            out << value;
            return std::move(out).str();
        } else if constexpr (detail::range<T>) {
            return detail::show_range(value);
        } else if constexpr (detail::tuple_like<T>) {
            return detail::show_tuple(value, std::make_index_sequence<std::tuple_size_v<T>>{});
        } else {
            return "(a value with no way to be shown: specialize testkit::Show for it)";
        }
    }
};

namespace detail {

// The message of a failed equality, with `difference` (lines that say where
// the two differ, or nothing) after the two sides; when both sides show
// alike, a note says that they still differ.
[[nodiscard]] std::string equality_message(std::string_view left, std::string_view right,
                                           std::string_view difference = {});

// Where two texts first differ, for texts of several lines or long ones,
// and both as bytes when they are UTF-8 and first differ beyond ASCII;
// nothing for others.
[[nodiscard]] std::string text_difference(std::string_view left, std::string_view right);
[[nodiscard]] std::string place_of_difference(std::string_view left, std::string_view right);

struct RangeDifference {
    // None for ranges whose order says nothing.
    std::optional<std::size_t> index;
    std::size_t left_length;
    std::size_t right_length;
    // The elements at `index`, shown, when the lists leave them out.
    std::optional<std::string> left_element;
    std::optional<std::string> right_element;
};
[[nodiscard]] std::string range_difference(const RangeDifference& difference);

// Where two unequal values first differ, as equality_message takes it: for
// two ranges the index of the first unequal elements (and the lengths when
// they differ), for two texts see text_difference; nothing for other values.
template <class Left, class Right>
[[nodiscard]] std::string first_difference(const Left& left, const Right& right) {
    if constexpr (is_text<Left> && is_text<Right>) {
        const auto left_text = text_of(left);
        const auto right_text = text_of(right);
        if (!left_text || !right_text) return {};
        return text_difference(*left_text, *right_text);
    } else if constexpr ((range<Left> || std::is_array_v<Left>)&&(range<Right> ||
                                                                  std::is_array_v<Right>)&&!path_like<Left> &&
                         !path_like<Right>) {
        auto left_at = std::begin(left);
        auto right_at = std::begin(right);
        if constexpr (!requires { static_cast<bool>(*left_at == *right_at); }) {
            return {};
        } else {
            RangeDifference difference{std::nullopt, 0, 0, std::nullopt, std::nullopt};
            std::size_t common = 0;
            for (; left_at != std::end(left) && right_at != std::end(right); ++left_at, ++right_at, ++common) {
                if (!difference.index && !static_cast<bool>(*left_at == *right_at)) {
                    difference.index = common;
                    if (common >= shown_elements) {
                        difference.left_element = testkit::show(*left_at);
                        difference.right_element = testkit::show(*right_at);
                    }
                }
            }
            difference.left_length = difference.right_length = common;
            for (; left_at != std::end(left); ++left_at) ++difference.left_length;
            for (; right_at != std::end(right); ++right_at) ++difference.right_length;
            if (!difference.index) difference.index = common;
            if constexpr (unordered<Left> || unordered<Right>) difference.index.reset();
            return range_difference(difference);
        }
    } else {
        return {};
    }
}

}  // namespace detail
}  // namespace testkit
