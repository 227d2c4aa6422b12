#pragma once
// Field descriptors: the one list of a record's fields.
//
// Each record of the grammar lists its fields once, as descriptors returned by
// a static `fields()` function. That list drives the argument definitions, the
// extraction from matched values, equality and the textual form. A field's
// identifier is its name; the naming rules derive the rest of its outward
// form from it: the long option is the name with '-' for '_', the value name
// is the name in capitals. Its C++ type decides the rest, through FieldType:
// a field may hold any type that FieldType has a specialisation for, or a
// record of nested subcommands (a type with add_subcommands()), which fills
// no argument of its own.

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
#include <utility>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/matched_values.hpp"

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
        std::ranges::transform(Id.view(), out.begin(),
                               [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
        return out;
    }();
    static constexpr std::string_view long_name{long_storage.data(), long_storage.size()};
    static constexpr std::string_view value_name{value_storage.data(), value_storage.size()};
};

enum class Form : std::uint8_t { positional, option, flag, nested };

// What a field's C++ type means on the command line, one specialisation per
// type: the value kind its words are read as, how many words it takes,
// whether a record needs it, the value as the parser holds it, and how that
// value is stored into the field.
//
//   kind      the reading of its words
//   arity     one word, or every remaining word (a last positional only)
//   required  a positional of this type must be given, unless it has a
//             default; and a record read from matched values needs it
//   Held      the alternative of cmdline::Value that the parser holds for it
//   store     puts one held value into the field
template <class T>
struct FieldType;  // no reading for this type

template <>
struct FieldType<std::string> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::text();
    static constexpr cmdline::Arity arity = cmdline::Arity::one;
    static constexpr bool required = true;
    using Held = std::string_view;
    static void store(std::string& field, Held word) { field = std::string(word); }
};

template <>
struct FieldType<bool> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::flag();
    static constexpr cmdline::Arity arity = cmdline::Arity::one;
    // Never given as a word of its own; the parser fills an absent flag with false.
    static constexpr bool required = true;
    using Held = bool;
    static void store(bool& field, Held set) { field = set; }
};

template <>
struct FieldType<std::uint64_t> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::unsigned64();
    static constexpr cmdline::Arity arity = cmdline::Arity::one;
    static constexpr bool required = true;
    using Held = std::uint64_t;
    static void store(std::uint64_t& field, Held number) { field = number; }
};

// Read as a signed number and checked against the type's range, so that a
// negative word is refused by its range rather than as a bad digit.
template <>
struct FieldType<std::uint32_t> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::ranged(0, std::numeric_limits<std::uint32_t>::max());
    static constexpr cmdline::Arity arity = cmdline::Arity::one;
    static constexpr bool required = true;
    using Held = std::int64_t;
    static void store(std::uint32_t& field, Held number) { field = static_cast<std::uint32_t>(number); }
};

// Any non-empty bytes: a path need not be UTF-8.
template <>
struct FieldType<std::filesystem::path> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::path();
    static constexpr cmdline::Arity arity = cmdline::Arity::one;
    static constexpr bool required = true;
    using Held = std::string_view;
    static void store(std::filesystem::path& field, Held word) { field = std::filesystem::path(std::string(word)); }
};

// Every remaining word, none at all included.
template <>
struct FieldType<std::vector<std::string>> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::text();
    static constexpr cmdline::Arity arity = cmdline::Arity::trailing_list;
    static constexpr bool required = false;
    using Held = std::string_view;
    static void store(std::vector<std::string>& field, Held word) { field.emplace_back(word); }
};

// The optional form of a single-value type: the same reading, not required.
template <class T>
struct OptionalFieldType {
    using Inner = FieldType<T>;
    static_assert(Inner::arity == cmdline::Arity::one && Inner::kind.type != cmdline::ValueType::flag,
                  "only a single value can be optional");
    static constexpr cmdline::ValueKind kind = Inner::kind;
    static constexpr cmdline::Arity arity = Inner::arity;
    static constexpr bool required = false;
    using Held = typename Inner::Held;
    static void store(std::optional<T>& field, Held held) { Inner::store(field.emplace(), held); }
};

template <>
struct FieldType<std::optional<std::string>> : OptionalFieldType<std::string> {};
template <>
struct FieldType<std::optional<std::uint64_t>> : OptionalFieldType<std::uint64_t> {};
template <>
struct FieldType<std::optional<std::filesystem::path>> : OptionalFieldType<std::filesystem::path> {};

// Reads the field `id` of type T from `values` into `field`: false when a
// required value is missing.
template <class T>
bool read_field_value(T& field, cmdline::MatchedValues& values, std::string_view id) {
    using Type = FieldType<T>;
    if constexpr (Type::arity == cmdline::Arity::trailing_list) {
        for (const cmdline::Value& value : values.take_all(id)) {
            if (const auto* held = std::get_if<typename Type::Held>(&value)) Type::store(field, *held);
        }
        return true;
    } else {
        const std::optional<cmdline::Value> value = values.take_one(id);
        const auto* held = value ? std::get_if<typename Type::Held>(&*value) : nullptr;
        if (held == nullptr) return !Type::required;
        Type::store(field, *held);
        return true;
    }
}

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

    constexpr cmdline::Argument argument() const {
        using Reading = FieldType<Type>;
        const bool positional = form == Form::positional;
        return cmdline::Argument{
            .id = id,
            .long_name = positional ? std::string_view() : DerivedNames<Id>::long_name,
            .short_name = short_name,
            .value_name = DerivedNames<Id>::value_name,
            .help = help,
            .required = positional && Reading::required && !default_value,
            .default_value = default_value,
            .kind = Reading::kind,
            .arity = Reading::arity,
        };
    }
};

// A word given by its place among the record's positional fields.
template <Name Id, class Record, class Type>
constexpr Field<Record, Type, Id> positional(Type Record::*member) {
    static_assert(FieldType<Type>::kind.type != cmdline::ValueType::flag, "a flag cannot be positional");
    return {member, Form::positional};
}

// "--name VALUE".
template <Name Id, class Record, class Type>
constexpr Field<Record, Type, Id> option(Type Record::*member) {
    static_assert(FieldType<Type>::kind.type != cmdline::ValueType::flag, "a flag is declared with flag()");
    static_assert(FieldType<Type>::arity == cmdline::Arity::one, "an option takes one value");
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
    std::string_view display_name;  // the record's name in its textual form
    std::string_view name;          // the subcommand's name on the command line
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
        [[maybe_unused]] std::size_t next = 0;  // unused by a record without fields
        (
            [&]<class F>(const F& one) {
                if constexpr (fills_argument<F>) arguments[next++] = one.argument();
            }(field),
            ...);
        return arguments;
    },
    T::fields());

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
