#pragma once
// The one-line textual form of records and values, used in failure messages:
//
//   Stop { id: Some("myid"), all: false }
//   Live { command: Start { id: "waffle", period: None } }
//   ["wrap", "up"]    "\"hi\"\n"    Some(600)    None    true
//
// Texts are quoted; inside, '"', '\\', tab, carriage return, line feed and NUL
// are written as \" \\ \t \r \n \0, and a character that is not printable or
// that extends the grapheme before it as \u{hex}. Bytes that are not UTF-8
// (possible in a path) are written as \xHH.

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "cli/commands.hpp"
#include "cli/fields.hpp"
#include "cmdline/error.hpp"

namespace cli {

// Appends `text` quoted and escaped.
void append_quoted(std::string& out, std::string_view text);
void append_textual_form(std::string& out, const ParseError& error);
void append_textual_form(std::string& out, const Cli& cli);

template <class T>
void append_textual_form(std::string& out, const T& value);

namespace detail {
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <class T>
inline constexpr bool is_vector = false;
template <class T>
inline constexpr bool is_vector<std::vector<T>> = true;
template <class T>
inline constexpr bool is_variant = false;
template <class... T>
inline constexpr bool is_variant<std::variant<T...>> = true;

template <class T>
concept VariantRecord = requires(const T& value) {
    value.value.index();
};
}  // namespace detail

// Whether a T has a textual form: the cases that append_textual_form handles,
// kept beside it so that a suite can ask instead of keeping a list of its own.
template <class T>
inline constexpr bool has_textual_form =
    std::is_integral_v<T> || std::is_convertible_v<const T&, std::string_view> ||
    std::is_same_v<T, std::filesystem::path> || std::is_same_v<T, std::nullopt_t> || Record<T> ||
    detail::VariantRecord<T> || std::is_same_v<T, ParseError> || std::is_same_v<T, Cli>;
template <class T>
inline constexpr bool has_textual_form<std::optional<T>> = has_textual_form<T>;
template <class T>
inline constexpr bool has_textual_form<std::vector<T>> = has_textual_form<T>;
template <class... T>
inline constexpr bool has_textual_form<std::variant<T...>> = (has_textual_form<T> && ...);

template <class T>
void append_textual_form(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        out += std::to_string(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        append_quoted(out, value);
    } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
        append_quoted(out, value.native());
    } else if constexpr (std::is_same_v<T, std::nullopt_t>) {
        out += "None";
    } else if constexpr (detail::is_optional<T>) {
        if (!value) {
            out += "None";
            return;
        }
        out += "Some(";
        append_textual_form(out, *value);
        out += ')';
    } else if constexpr (detail::is_vector<T>) {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ", ";
            append_textual_form(out, value[i]);
        }
        out += ']';
    } else if constexpr (Record<T>) {
        out += T::subcommand.display_name;
        if constexpr (std::tuple_size_v<decltype(T::fields())> != 0) {
            out += " { ";
            bool first = true;
            std::apply(
                [&](const auto&... field) {
                    ((out += first ? "" : ", ", first = false, out += field.id, out += ": ",
                      append_textual_form(out, value.*field.member)),
                     ...);
                },
                T::fields());
            out += " }";
        }
    } else if constexpr (detail::is_variant<T>) {
        std::visit([&out](const auto& alternative) { append_textual_form(out, alternative); }, value);
    } else if constexpr (detail::VariantRecord<T>) {
        append_textual_form(out, value.value);
    } else {
        static_assert(!has_textual_form<T>, "has_textual_form names a type that this function does not handle");
        static_assert(has_textual_form<T>, "no textual form for this type");
    }
}

template <class T>
[[nodiscard]] std::string textual_form(const T& value) {
    std::string out;
    append_textual_form(out, value);
    return out;
}

}  // namespace cli
