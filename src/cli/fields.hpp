#pragma once
// Field descriptors: the one list of a record's fields.
//
// Each record of the grammar lists its fields once, as descriptors returned by
// a static `fields()` function. That list drives the argument definitions, the
// extraction from matched values, equality and the textual form. A field's
// identifier is its name; the naming rules derive the rest of its outward
// form from it: the long option is the name with '-' for '_', the value name
// is the name in capitals. Its C++ type decides its value kind:
//
//   std::string                          text, required unless it has a default
//   std::optional<std::string>           optional text
//   bool                                 flag
//   std::uint64_t                        unsigned 64-bit integer, required unless it has a default
//   std::optional<std::uint64_t>         optional unsigned 64-bit integer
//   std::uint32_t                        signed 64-bit reading checked against 0..=4294967295, required
//   std::optional<std::filesystem::path> optional path
//   std::vector<std::string>             trailing list of texts
//   a type with add_subcommands()        nested subcommands (no argument of its own)

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "cmdline/command.hpp"

namespace cli::fields {

// A field name usable as a template argument, so that the texts derived from
// it live in static storage.
template <std::size_t Size>
struct Name {
    char text[Size]{};
    constexpr Name(const char (&literal)[Size]) { std::copy_n(literal, Size, text); }
    constexpr std::string_view view() const { return {text, Size - 1}; }
};

template <Name Id>
struct DerivedNames {
    static constexpr auto long_storage = [] {
        std::array<char, Id.view().size()> out{};
        std::ranges::transform(Id.view(), out.begin(), [](char c) { return c == '_' ? '-' : c; });
        return out;
    }();
    static constexpr auto value_storage = [] {
        std::array<char, Id.view().size()> out{};
        std::ranges::transform(Id.view(), out.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
        return out;
    }();
    static constexpr std::string_view long_name{long_storage.data(), long_storage.size()};
    static constexpr std::string_view value_name{value_storage.data(), value_storage.size()};
};

enum class Form : std::uint8_t { positional, option, flag, nested };

template <class T> inline constexpr bool is_optional = false;
template <class T> inline constexpr bool is_optional<std::optional<T>> = true;

// The type held by an optional, or the type itself.
template <class T> struct Unwrapped { using type = T; };
template <class T> struct Unwrapped<std::optional<T>> { using type = T; };
template <class T> using unwrapped = typename Unwrapped<T>::type;

template <class T>
concept NestedCommands = requires(cmdline::Command command) {
    { T::add_subcommands(std::move(command)) } -> std::same_as<cmdline::Command>;
};

template <class Record, class Type, Name Id>
struct Field {
    using record_type = Record;
    using value_type = Type;
    static constexpr std::string_view id = Id.view();

    Type Record::*member;
    Form form;
    char short_name = '\0';
    std::string_view help{};
    std::optional<std::string_view> default_value{};

    constexpr Field with_help(std::string_view text) const {
        Field copy = *this;
        copy.help = text;
        return copy;
    }
    constexpr Field with_default(std::string_view text) const {
        Field copy = *this;
        copy.default_value = text;
        return copy;
    }
    constexpr Field with_short(char letter) const {
        Field copy = *this;
        copy.short_name = letter;
        return copy;
    }

    static constexpr cmdline::ValueKind kind() {
        using Base = unwrapped<Type>;
        if constexpr (std::is_same_v<Base, bool>) return cmdline::ValueKind::flag();
        else if constexpr (std::is_same_v<Base, std::uint64_t>) return cmdline::ValueKind::unsigned64();
        else if constexpr (std::is_same_v<Base, std::uint32_t>)
            return cmdline::ValueKind::ranged(0, std::numeric_limits<std::uint32_t>::max());
        else if constexpr (std::is_same_v<Base, std::filesystem::path>) return cmdline::ValueKind::path();
        else return cmdline::ValueKind::text();
    }

    constexpr cmdline::Argument argument() const {
        const bool positional = form == Form::positional;
        const bool required =
            positional && !is_optional<Type> && !std::is_same_v<Type, std::vector<std::string>> && !default_value;
        return cmdline::Argument{
            .id = id,
            .long_name = positional ? std::string_view() : DerivedNames<Id>::long_name,
            .short_name = short_name,
            .value_name = DerivedNames<Id>::value_name,
            .help = help,
            .required = required,
            .default_value = default_value,
            .kind = kind(),
            .arity = std::is_same_v<Type, std::vector<std::string>> ? cmdline::Arity::trailing_list : cmdline::Arity::one,
        };
    }
};

// A word given by its place among the record's positional fields.
template <Name Id, class Record, class Type>
constexpr Field<Record, Type, Id> positional(Type Record::*member) {
    static_assert(!std::is_same_v<Type, bool>, "a flag cannot be positional");
    return {member, Form::positional};
}

// "--name VALUE".
template <Name Id, class Record, class Type>
constexpr Field<Record, Type, Id> option(Type Record::*member) {
    static_assert(!std::is_same_v<Type, bool> && !std::is_same_v<Type, std::vector<std::string>>);
    return {member, Form::option};
}

// "--name", false when absent.
template <Name Id, class Record>
constexpr Field<Record, bool, Id> flag(bool Record::*member) {
    return {member, Form::flag};
}

// The subcommands of a command, held as a record of their own.
template <Name Id, class Record, NestedCommands Type>
constexpr Field<Record, Type, Id> nested(Type Record::*member) {
    return {member, Form::nested};
}

// How a record appears as a subcommand.
struct Subcommand {
    std::string_view variant;  // the record's name in its textual form
    std::string_view name;     // the subcommand's name on the command line
    std::string_view about;
    bool hidden = false;
    std::span<const std::string_view> aliases{};
};

template <class T>
concept Record = requires {
    { T::subcommand } -> std::convertible_to<Subcommand>;
    T::fields();
};

template <Record T>
inline constexpr std::size_t field_count = std::tuple_size_v<decltype(T::fields())>;

template <class F>
inline constexpr bool fills_argument = !NestedCommands<typename F::value_type>;

// The arguments of a record, one per field that the command line fills.
template <Record T>
inline constexpr auto arguments_of = std::apply(
    [](const auto&... field) {
        constexpr std::size_t count = (std::size_t{fills_argument<std::remove_cvref_t<decltype(field)>>} + ... + 0);
        std::array<cmdline::Argument, count> arguments{};
        std::size_t next = 0;
        ((fills_argument<std::remove_cvref_t<decltype(field)>> ? void(arguments[next++] = field.argument()) : void()), ...);
        return arguments;
    },
    T::fields());

template <Record T>
inline constexpr auto argument_ids_of = [] {
    std::array<std::string_view, arguments_of<T>.size()> ids{};
    std::ranges::transform(arguments_of<T>, ids.begin(), [](const cmdline::Argument& argument) { return argument.id; });
    return ids;
}();

// A record with fields carries one group named after it that holds all of its
// arguments, any number together, none required: a name, not a rule.
template <Record T>
inline constexpr std::array<cmdline::ArgumentGroup, field_count<T> == 0 ? 0 : 1> groups_of = [] {
    if constexpr (field_count<T> == 0) {
        return std::array<cmdline::ArgumentGroup, 0>{};
    } else {
        return std::array{cmdline::ArgumentGroup{.id = T::subcommand.variant, .members = argument_ids_of<T>}};
    }
}();

// Counts the members of an aggregate, so that a record whose field list
// forgets a member fails to compile.
struct AnyValue {
    template <class T>
    operator T() const noexcept;
};

template <class T, class... Values>
constexpr std::size_t member_count() {
    if constexpr (requires { T{Values{}..., AnyValue{}}; }) {
        return member_count<T, Values..., AnyValue>();
    } else {
        return sizeof...(Values);
    }
}

template <Record T>
inline constexpr bool lists_every_member = member_count<T>() == field_count<T>;

}  // namespace cli::fields
