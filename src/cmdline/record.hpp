#pragma once
// A command line declared as a struct.
//
// A record is a struct that lists its members once, as field descriptors
// returned by a static `fields()` function, and describes its command in a
// static `command_info`. That list gives the command's definition (a constant,
// checked at compile time), the reading of a parse into the record, and
// anything else a user builds on it (a textual form, say):
//
//   struct Copy {
//       std::filesystem::path from;
//       std::optional<std::uint64_t> limit;
//       bool verbose;
//
//       static constexpr cmdline::CommandInfo command_info{.name = "copy", .about = "Copy a file"};
//       static constexpr auto fields() {
//           return std::tuple{cmdline::fields::positional<"from">(&Copy::from),
//                             cmdline::fields::option<"limit">(&Copy::limit).with_short('l'),
//                             cmdline::fields::flag<"verbose">(&Copy::verbose)};
//       }
//   };
//   cmdline::Result<Copy> copy = cmdline::parse_record<Copy>(argc, argv);
//
// A record whose command sits in a larger definition is read from the
// matched values of its level with read_record<Copy>(values).
//
// A field's identifier is its name. The naming rules derive the rest of its
// outward form from it, unless a setting says otherwise: the long option is
// the name with '-' for '_', the value name is the name in capitals. Its C++
// type decides the rest, through FieldType<T>: the value kind its words are
// read as, how many words it takes and whether it must be given. A field may
// hold any type that FieldType has a specialisation for, or nested
// subcommands: a std::variant of records, or a type holding one as `value`
// (with `using Variant = ...`), or a std::optional of either when choosing one
// is optional.
//
// What users name is in namespace cmdline and cmdline::fields; the machinery
// that turns the field lists into definitions and readings is in
// cmdline::detail, which is not theirs to call.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/error.hpp"
#include "cmdline/matched_values.hpp"
#include "cmdline/parser.hpp"

namespace cmdline {

namespace detail {

template <class T>
concept IntegerField =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
    !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

template <class T>
concept ReadThroughReader = !std::is_arithmetic_v<T> && !HasEnumWords<T> && requires(std::string_view word) {
    Reader<T>::read(word);
};

}  // namespace detail

// What a field's C++ type means on the command line, one specialisation per
// type: this is the one place where a C++ type meets a value kind.
//
//   kind      the reading of its words
//   arity     one word, or every remaining word (a last positional only)
//   required  a field of this type must be given, unless it has a default
//             (a flag never is: the parser fills an absent one with false)
//   Held      the alternative of cmdline::Value that the parser holds for it
//   store     puts one held value into the field
//
// The primary template is left undefined: a type without a specialisation
// has no reading, which the field declarations report by name.
template <class T>
struct FieldType;

template <>
struct FieldType<std::string> {
    static constexpr ValueKind kind = ValueKind::text();
    static constexpr Arity arity = Arity::one;
    static constexpr bool required = true;
    using Held = std::string_view;
    static void store(std::string& field, Held word) { field = std::string(word); }
};

// Any non-empty bytes: a path need not be UTF-8.
template <>
struct FieldType<std::filesystem::path> {
    static constexpr ValueKind kind = ValueKind::path();
    static constexpr Arity arity = Arity::one;
    static constexpr bool required = true;
    using Held = std::string_view;
    static void store(std::filesystem::path& field, Held word) { field = std::filesystem::path(std::string(word)); }
};

template <>
struct FieldType<bool> {
    static constexpr ValueKind kind = ValueKind::flag();
    static constexpr Arity arity = Arity::one;
    static constexpr bool required = true;
    using Held = bool;
    static void store(bool& field, Held set) { field = set; }
};

// The full unsigned 64-bit range, read as such.
template <detail::IntegerField T>
requires std::unsigned_integral<T> &&(sizeof(T) == sizeof(std::uint64_t)) struct FieldType<T> {
    static constexpr ValueKind kind = ValueKind::unsigned64();
    static constexpr Arity arity = Arity::one;
    static constexpr bool required = true;
    using Held = std::uint64_t;
    static void store(T& field, Held number) { field = static_cast<T>(number); }
};

// Every other integer is read as a signed number and checked against the
// type's range (or a narrower one, see Field::in_range), so that a negative
// word for an unsigned type is refused by its range rather than as a bad digit.
template <detail::IntegerField T>
requires(!std::unsigned_integral<T> || sizeof(T) < sizeof(std::uint64_t)) struct FieldType<T> {
    static constexpr ValueKind kind = ValueKind::ranged(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    static constexpr Arity arity = Arity::one;
    static constexpr bool required = true;
    using Held = std::int64_t;
    static void store(T& field, Held number) { field = static_cast<T>(number); }
};

// Floating point: a finite decimal number, read as a double.
template <std::floating_point T>
struct FieldType<T> {
    static constexpr ValueKind kind = ValueKind::floating();
    static constexpr Arity arity = Arity::one;
    static constexpr bool required = true;
    using Held = double;
    static void store(T& field, Held number) { field = static_cast<T>(number); }
};

// A user's own type, read through its Reader<T> (command.hpp). The parser has
// checked the word already, so reading it again gives the value.
template <detail::ReadThroughReader T>
struct FieldType<T> {
    static constexpr ValueKind kind = ValueKind::read_as<T>();
    static constexpr Arity arity = Arity::one;
    static constexpr bool required = true;
    using Held = std::string_view;
    static void store(T& field, Held word) { field = detail::convert<T>(Value{word}); }
};

// An enumeration with words (EnumWords): exactly those words, each read as
// its value; help lists them as the field's choices.
template <detail::HasEnumWords T>
struct FieldType<T> {
    static constexpr ValueKind kind = ValueKind::text();
    static constexpr Arity arity = Arity::one;
    static constexpr bool required = true;
    static constexpr std::span<const Choice> choices = enum_choices<T>;
    using Held = std::string_view;
    static void store(T& field, Held word) { field = detail::convert<T>(Value{word}); }
};

namespace detail {

// The choices that a field's type brings (an enumeration's words), through
// std::optional and std::vector too; none for other types.
template <class T>
constexpr std::span<const Choice> choices_of() {
    if constexpr (requires { FieldType<T>::choices; }) {
        return FieldType<T>::choices;
    } else if constexpr (requires { FieldType<T>::Inner::choices; }) {
        return FieldType<T>::Inner::choices;
    } else {
        return {};
    }
}

template <class T>
concept HasReading = requires {
    { FieldType<T>::kind } -> std::convertible_to<ValueKind>;
    { FieldType<T>::arity } -> std::convertible_to<Arity>;
};

// How many values one occurrence of a field's type takes: its FieldType's
// `count`, or one.
template <class T>
constexpr ValueCount count_of() {
    if constexpr (requires { FieldType<T>::count; }) {
        return FieldType<T>::count;
    } else {
        return ValueCount{};
    }
}

template <class T>
concept SingleValue = HasReading<T> && FieldType<T>::arity == Arity::one&& FieldType<T>::kind.type !=
                      ValueType::flag&& count_of<T>().is_single();

// The tuple-like types whose one occurrence is a value per element.
template <class T>
inline constexpr bool is_group = false;
template <class First, class Second>
inline constexpr bool is_group<std::pair<First, Second>> = true;
template <class... Elements>
inline constexpr bool is_group<std::tuple<Elements...>> = true;
template <class Element, std::size_t Size>
inline constexpr bool is_group<std::array<Element, Size>> = true;

template <class T, std::size_t... I>
constexpr bool elements_are_single(std::index_sequence<I...>) {
    return (SingleValue<std::tuple_element_t<I, T>> && ...);
}

// A std::pair, std::tuple or std::array of two or more single-value types.
template <class T>
concept GroupOfValues = is_group<T> &&(std::tuple_size_v<T> >= 2) &&
                        elements_are_single<T>(std::make_index_sequence<std::tuple_size_v<T>>{});

template <class T, std::size_t... I>
constexpr std::array<ValueKind, sizeof...(I)> element_kinds(std::index_sequence<I...>) {
    return {FieldType<std::tuple_element_t<I, T>>::kind...};
}

template <class T, std::size_t... I>
constexpr bool elements_alike(std::index_sequence<I...>) {
    return (std::is_same_v<std::tuple_element_t<0, T>, std::tuple_element_t<I, T>> && ...);
}

// Puts a held value into one element, or says that it does not fit it.
template <class Element>
bool store_element(Element& element, const Value& value) {
    const auto* held = std::get_if<typename FieldType<Element>::Held>(&value);
    if (held == nullptr) return false;
    FieldType<Element>::store(element, *held);
    return true;
}

template <class T, std::size_t... I>
bool store_elements(T& group, std::span<const Value> values, std::index_sequence<I...>) {
    return (store_element(std::get<I>(group), values[I]) && ...);
}

}  // namespace detail

// The optional form of a single-value type: the same reading, not required.
template <detail::SingleValue T>
struct FieldType<std::optional<T>> {
    using Inner = FieldType<T>;
    static constexpr ValueKind kind = Inner::kind;
    static constexpr Arity arity = Arity::one;
    static constexpr bool required = false;
    using Held = typename Inner::Held;
    static void store(std::optional<T>& field, Held held) { Inner::store(field.emplace(), held); }
};

// Every remaining word, none at all included, each read as a T.
template <detail::SingleValue T>
struct FieldType<std::vector<T>> {
    using Inner = FieldType<T>;
    static constexpr ValueKind kind = Inner::kind;
    static constexpr Arity arity = Arity::trailing_list;
    static constexpr bool required = false;
    using Held = typename Inner::Held;
    static void store(std::vector<T>& field, Held held) { Inner::store(field.emplace_back(), held); }
};

// Several values for one occurrence, one per element, each read as its
// element's type: "--size 800 600" for a std::pair<int, int>. The types
// below have, instead of Held and store:
//
//   count             how many values one occurrence takes
//   kinds             the reading of each value, in order (a fixed count)
//   alike             whether the values are all of one type, which `kind`
//                     then reads (and in_range() narrows)
//   store_occurrence  puts one occurrence's values into the field, false
//                     when they do not fit it
template <detail::GroupOfValues T>
struct FieldType<T> {
    static constexpr std::size_t size = std::tuple_size_v<T>;
    static constexpr std::array<ValueKind, size> kinds = detail::element_kinds<T>(std::make_index_sequence<size>{});
    static constexpr bool alike = detail::elements_alike<T>(std::make_index_sequence<size>{});
    static constexpr ValueKind kind = kinds[0];
    static constexpr Arity arity = Arity::one;
    static constexpr ValueCount count = ValueCount::exactly(size);
    static constexpr bool required = true;
    [[nodiscard]] static bool store_occurrence(T& field, std::span<const Value> values) {
        return values.size() == size && detail::store_elements(field, values, std::make_index_sequence<size>{});
    }
};

namespace detail {

// The reading of a field that holds a group T and need not be given.
template <class T, Arity Holding>
struct GroupHolder {
    using Inner = FieldType<T>;
    static constexpr auto kinds = Inner::kinds;
    static constexpr bool alike = Inner::alike;
    static constexpr ValueKind kind = Inner::kind;
    static constexpr Arity arity = Holding;
    static constexpr ValueCount count = Inner::count;
    static constexpr bool required = false;
};

}  // namespace detail

// A group that need not be given.
template <detail::GroupOfValues T>
struct FieldType<std::optional<T>> : detail::GroupHolder<T, Arity::one> {
    [[nodiscard]] static bool store_occurrence(std::optional<T>& field, std::span<const Value> values) {
        return FieldType<T>::store_occurrence(field.emplace(), values);
    }
};

// An option given any number of times, a group each time: "--point 1 2 --point 3 4".
template <detail::GroupOfValues T>
struct FieldType<std::vector<T>> : detail::GroupHolder<T, Arity::trailing_list> {
    [[nodiscard]] static bool store_occurrence(std::vector<T>& field, std::span<const Value> values) {
        return FieldType<T>::store_occurrence(field.emplace_back(), values);
    }
};

// An option given any number of times, each time with one or more values
// (or the count its with_value_count() setting says), kept apart:
// "--files a b --files c" gives {a, b} and {c}.
template <detail::SingleValue T>
struct FieldType<std::vector<std::vector<T>>> {
    using Inner = FieldType<T>;
    static constexpr ValueKind kind = Inner::kind;
    static constexpr Arity arity = Arity::trailing_list;
    static constexpr ValueCount count = ValueCount::at_least(1);
    static constexpr bool required = false;
    [[nodiscard]] static bool store_occurrence(std::vector<std::vector<T>>& field, std::span<const Value> values) {
        std::vector<T>& group = field.emplace_back();
        for (const Value& value : values) {
            if (!detail::store_element(group.emplace_back(), value)) return false;
        }
        return true;
    }
};

namespace detail {

// The kind of each value, when a group's values differ in type; else
// nothing, and the argument's kind reads them all.
template <class T>
constexpr std::span<const ValueKind> value_kinds_of() {
    if constexpr (requires { FieldType<T>::kinds; }) {
        if constexpr (!FieldType<T>::alike) return FieldType<T>::kinds;
    }
    return {};
}

// The types whose count of values a with_value_count() setting gives: a
// std::vector of single values or of std::vector.
template <class T>
concept CountedByField = requires {
    FieldType<T>::arity;
}
&&FieldType<T>::arity == Arity::trailing_list && !requires { FieldType<T>::kinds; };

// Reads the occurrences of a field of several values per occurrence.
template <class T>
concept ReadsOccurrences = requires(T& field, std::span<const Value> values) {
    { FieldType<T>::store_occurrence(field, values) } -> std::same_as<bool>;
};

}  // namespace detail

// How a record's command appears: its name (a subcommand's name, or the
// program's for a top-level record), its help and the rest of its settings.
struct CommandInfo {
    std::string_view name{};
    std::string_view about{};
    std::optional<std::string_view> version{};  // a top-level record: enables -V/--version
    bool hidden = false;
    std::span<const std::string_view> aliases{};
    bool help_on_empty = false;  // see Command; a record that requires a subcommand always has it
    // As on Command, each off by default. Unknown words and the words after
    // "--" are kept by a field of their own (fields::unknown, fields::after_escape).
    std::span<const std::string_view> visible_aliases{};
    std::optional<BuiltinNames> builtins{};
    bool subcommand_prefixes = false;
    bool subcommand_ignore_case = false;
    std::string_view footer{};    // see Command
    bool response_files = false;  // see Command
};

// Where a record's CommandInfo is found: its static `command_info`, unless a
// specialisation (for a family of records that describe themselves otherwise)
// says where.
template <class T>
struct CommandInfoOf {};
template <class T>
requires requires {
    { T::command_info } -> std::convertible_to<CommandInfo>;
}
struct CommandInfoOf<T> {
    static constexpr CommandInfo value = T::command_info;
};

template <class T>
concept Record = requires {
    { CommandInfoOf<T>::value } -> std::convertible_to<CommandInfo>;
    T::fields();
};

// Reading a record from matched values that do not fill it: a field that must
// have a value has none, no subcommand was chosen for a field of subcommands
// that needs one, or the chosen one names none of its records. The parser
// never gives such values for the record's own definition, so this is a fault
// of the program (values of another definition, say), thrown rather than
// returned. `reason()` and `name()` say which, for a program that tells it
// in words of its own; the message names the field or the subcommand.
class RecordMismatch : public std::logic_error {
public:
    enum class Reason : std::uint8_t { missing_value, no_subcommand, unknown_subcommand };

    // `name`: the field's identifier for missing_value, the chosen subcommand's for unknown_subcommand.
    RecordMismatch(Reason reason, std::string_view name);

    [[nodiscard]] Reason reason() const { return reason_; }
    [[nodiscard]] const std::string& name() const { return name_; }

private:
    Reason reason_;
    std::string name_;
};

namespace detail {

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

// The records a field of nested subcommands can hold: a std::variant of
// records, or a type holding one as `value` (its `Variant`), or a
// std::optional of either, which stays empty when none is chosen.
template <class T>
struct Subcommands {
    static constexpr bool nested = false;
};
template <Record... Records>
struct Subcommands<std::variant<Records...>> {
    static constexpr bool nested = true;
    static constexpr bool optional = false;
    using Variant = std::variant<Records...>;
    static Variant& variant_of(Variant& holder) { return holder; }
};
template <class T>
requires requires(T holder) {
    typename T::Variant;
    { holder.value } -> std::same_as<typename T::Variant&>;
} && Subcommands<typename T::Variant>::nested struct Subcommands<T> {
    static constexpr bool nested = true;
    static constexpr bool optional = false;
    using Variant = typename T::Variant;
    static Variant& variant_of(T& holder) { return holder.value; }
};
template <class Holder>
requires(Subcommands<Holder>::nested && !Subcommands<Holder>::optional) struct Subcommands<std::optional<Holder>> {
    static constexpr bool nested = true;
    static constexpr bool optional = true;
    using Variant = typename Subcommands<Holder>::Variant;
    // Called once a record is chosen: only then does the field hold one.
    static Variant& variant_of(std::optional<Holder>& holder) {
        return Subcommands<Holder>::variant_of(holder.emplace());
    }
};

template <class T>
concept NestedCommands = Subcommands<T>::nested;

enum class Form : std::uint8_t { positional, option, flag, nested };

// Which words a field of kept words receives.
enum class Kept : std::uint8_t { unknown, after_escape };

// A field that receives the words its command keeps rather than reads: it
// fills no argument, and its presence turns the keeping on.
template <class Record, Name Id, Kept Which>
struct KeptWords {
    using record_type = Record;
    using value_type = std::vector<std::string>;
    static constexpr std::string_view id = Id.view();
    static constexpr bool readable = true;
    static constexpr Kept which = Which;

    std::vector<std::string> Record::*member;
};

template <class F>
inline constexpr bool is_kept_words = false;
template <class Record, Name Id, Kept Which>
inline constexpr bool is_kept_words<KeptWords<Record, Id, Which>> = true;

}  // namespace detail

namespace fields {

// One field of a record: the member, its form and its settings. The settings
// return a changed copy, so that they chain in a constant field list.
template <class Record, class Type, detail::Name Id>
struct Field {
    using record_type = Record;
    using value_type = Type;
    static constexpr std::string_view id = Id.view();
    static constexpr bool readable = true;

    Type Record::*member;
    detail::Form form;
    char short_name = '\0';
    std::string_view help{};
    std::optional<std::string_view> default_value{};
    std::optional<std::string_view> long_name{};   // instead of the name with '-' for '_'
    std::optional<std::string_view> value_name{};  // instead of the name in capitals
    bool hidden = false;
    std::optional<ValueKind> narrowed{};  // see in_range and existing_file
    // The settings of the parser's richer features, each off by default (see Argument).
    std::string_view env{};
    std::span<const Choice> choices{};
    bool is_global = false;
    char delimiter = '\0';
    std::optional<std::string_view> bare_value{};
    bool negatable = false;
    bool allow_negative_numbers = false;
    std::span<const std::string_view> requires_arguments{};
    std::span<const std::string_view> conflicts_with{};
    std::span<const std::string_view> required_unless{};
    std::span<const std::string_view> aliases{};
    std::span<const std::string_view> visible_aliases{};
    std::string_view short_aliases{};
    std::string_view visible_short_aliases{};
    bool takes_boolean = false;
    std::optional<ValueCount> value_count{};
    std::span<const std::string_view> value_names{};
    // How help presents it.
    std::string_view heading{};
    // Where its values come from.
    bool is_config_file = false;

    constexpr Field with_help(std::string_view text) const {
        Field copy = *this;
        copy.help = text;
        return copy;
    }
    // Read like a given word, so it must suit the type; checked with the definition.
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
    constexpr Field with_long(std::string_view name) const {
        Field copy = *this;
        copy.long_name = name;
        return copy;
    }
    constexpr Field with_value_name(std::string_view name) const {
        Field copy = *this;
        copy.value_name = name;
        return copy;
    }
    // Accepted but left out of the help, the completions and the manual page.
    constexpr Field hide() const {
        Field copy = *this;
        copy.hidden = true;
        return copy;
    }
    // Read from the environment variable `name` when not given.
    constexpr Field with_env(std::string_view name) const { return with(&Field::env, name); }
    // Only these words (after the type has read them).
    constexpr Field with_choices(std::span<const Choice> words) const {
        static_assert(detail::choices_of<Type>().empty(), "cmdline: an enumeration's field takes its EnumWords");
        return with(&Field::choices, words);
    }
    // More long names, accepted but never shown or suggested (an old name kept for scripts).
    constexpr Field with_aliases(std::span<const std::string_view> names) const { return with(&Field::aliases, names); }
    // More long names that help lists.
    constexpr Field with_visible_aliases(std::span<const std::string_view> names) const {
        return with(&Field::visible_aliases, names);
    }
    // More short letters, one a character: accepted only, or listed in help.
    constexpr Field with_short_aliases(std::string_view letters) const { return with(&Field::short_aliases, letters); }
    constexpr Field with_visible_short_aliases(std::string_view letters) const {
        return with(&Field::visible_short_aliases, letters);
    }
    // A flag that also takes a yes-or-no word: "--cache=no".
    constexpr Field boolean_value() const { return with(&Field::takes_boolean, true); }
    // A path field whose word must name, when it is read, an existing file
    // (not a directory), an existing directory, or nothing yet.
    constexpr Field existing_file() const { return checked_path(ValueKind::existing_file()); }
    constexpr Field existing_directory() const { return checked_path(ValueKind::existing_directory()); }
    constexpr Field nonexistent_path() const { return checked_path(ValueKind::nonexistent_path()); }
    // Narrows a floating-point field's accepted values to minimum..=maximum.
    constexpr Field in_range(double minimum, double maximum) const {
        static_assert(FieldType<Type>::kind.type == ValueType::floating,
                      "cmdline: in_range(minimum, maximum) narrows a floating-point field");
        return with(&Field::narrowed, std::optional{ValueKind::ranged_floating(minimum, maximum)});
    }
    // Accepted by every command below this record's, read here.
    constexpr Field global() const { return with(&Field::is_global, true); }
    // A std::vector option's values split on `separator` too.
    constexpr Field with_delimiter(char separator) const { return with(&Field::delimiter, separator); }
    // The value of the option given bare ("--color" as "--color=always").
    constexpr Field with_bare_value(std::string_view word) const {
        return with(&Field::bare_value, std::optional<std::string_view>(word));
    }
    // A flag that "--no-NAME" sets to false.
    constexpr Field negatable_flag() const { return with(&Field::negatable, true); }
    // A word "-" then a digit is a value here.
    constexpr Field negative_numbers() const { return with(&Field::allow_negative_numbers, true); }
    // Rules between arguments, by field name.
    constexpr Field requiring(std::span<const std::string_view> ids) const {
        return with(&Field::requires_arguments, ids);
    }
    constexpr Field conflicting_with(std::span<const std::string_view> ids) const {
        return with(&Field::conflicts_with, ids);
    }
    constexpr Field required_unless_given(std::span<const std::string_view> ids) const {
        return with(&Field::required_unless, ids);
    }
    // The option that names the configuration file (see Argument::config_file).
    constexpr Field names_config_file() const { return with(&Field::is_config_file, true); }
    // A name for each value of an occurrence ("W", "H" for a std::pair),
    // as many as it takes at most.
    constexpr Field with_value_names(std::span<const std::string_view> names) const {
        return with(&Field::value_names, names);
    }
    // How many values one occurrence of a std::vector field takes: an option
    // "--files a b c" (each occurrence adds its values), or a positional
    // that takes that many words instead of every remaining word.
    constexpr Field with_value_count(ValueCount count) const {
        static_assert(detail::CountedByField<Type>,
                      "cmdline: with_value_count() is for a std::vector field (a group's type has its count)");
        return with(&Field::value_count, std::optional<ValueCount>(count));
    }
    // Listed in help under a section of this name.
    constexpr Field with_heading(std::string_view name) const { return with(&Field::heading, name); }
    // Narrows an integer field's accepted values to Minimum..=Maximum, which
    // help shows ("[range: 20..=200]"); the range of the field's own type
    // goes without saying.
    template <std::int64_t Minimum, std::int64_t Maximum>
    constexpr Field in_range() const {
        constexpr ValueKind kind = FieldType<Type>::kind;
        static_assert(kind.type == ValueType::ranged_signed64, "cmdline: in_range() narrows an integer field");
        static_assert(detail::value_kinds_of<Type>().empty(),
                      "cmdline: in_range() narrows a field whose values are all of one type");
        static_assert(kind.minimum <= Minimum && Minimum <= Maximum && Maximum <= kind.maximum,
                      "cmdline: in_range() must lie within the field type's range");
        Field copy = *this;
        copy.narrowed = ValueKind::ranged(Minimum, Maximum);
        return copy;
    }

    constexpr Field checked_path(ValueKind kind) const {
        static_assert(FieldType<Type>::kind.type == ValueType::path,
                      "cmdline: existing_file(), existing_directory() and nonexistent_path() check a path field");
        return with(&Field::narrowed, std::optional{kind});
    }

    template <class Setting, class Value>
    constexpr Field with(Setting Field::*setting, Value value) const {
        Field copy = *this;
        copy.*setting = value;
        return copy;
    }

    constexpr Argument argument() const {
        using Reading = FieldType<Type>;
        const bool positional = form == detail::Form::positional;
        // An integer field declared as a flag counts its occurrences ("-vvv").
        const bool counted = form == detail::Form::flag && Reading::kind.type != ValueType::flag;
        // Every value of an option whose field holds several.
        const bool repeated = form == detail::Form::option && Reading::arity == Arity::trailing_list;
        // A positional std::vector of a given count takes that many words, not every remaining one.
        const bool counted_list = positional && value_count.has_value();
        return Argument{
            .id = id,
            .long_name = positional ? std::string_view() : long_name.value_or(detail::DerivedNames<Id>::long_name),
            .short_name = short_name,
            .value_name = value_name.value_or(detail::DerivedNames<Id>::value_name),
            .help = help,
            .required = form != detail::Form::flag && Reading::required && !default_value,
            .default_value = default_value,
            .kind = counted ? ValueKind::flag() : narrowed.value_or(Reading::kind),
            .arity = repeated       ? Arity::repeated
                     : counted_list ? Arity::one
                                    : Reading::arity,
            .hidden = hidden,
            .choices = choices.empty() ? detail::choices_of<Type>() : choices,
            .delimiter = delimiter,
            .count = counted,
            .global = is_global,
            .env = env,
            .allow_negative_numbers = allow_negative_numbers,
            .bare_value = bare_value,
            .negatable = negatable,
            .requires_arguments = requires_arguments,
            .conflicts_with = conflicts_with,
            .required_unless = required_unless,
            .aliases = aliases,
            .visible_aliases = visible_aliases,
            .short_aliases = short_aliases,
            .visible_short_aliases = visible_short_aliases,
            .boolean_value = takes_boolean,
            .value_count = value_count.value_or(detail::count_of<Type>()),
            .value_names = value_names,
            .value_kinds = detail::value_kinds_of<Type>(),
            .heading = heading,
            .show_range = narrowed.has_value() && narrowed->type == ValueType::ranged_signed64,
            .config_file = is_config_file,
        };
    }
};

}  // namespace fields

namespace detail {

// Where a field's type has no reading, the field is made of this, so that
// the static_assert that names the type is the one error shown.
template <class Record, class Type, Name Id>
struct Unreadable {
    using record_type = Record;
    using value_type = Type;
    static constexpr std::string_view id = Id.view();
    static constexpr bool readable = false;
    constexpr Unreadable with_help(std::string_view) const { return *this; }
    constexpr Unreadable with_default(std::string_view) const { return *this; }
    constexpr Unreadable with_short(char) const { return *this; }
    constexpr Unreadable with_long(std::string_view) const { return *this; }
    constexpr Unreadable with_value_name(std::string_view) const { return *this; }
    constexpr Unreadable hide() const { return *this; }
    constexpr Unreadable with_env(std::string_view) const { return *this; }
    constexpr Unreadable with_choices(std::span<const Choice>) const { return *this; }
    constexpr Unreadable global() const { return *this; }
    constexpr Unreadable with_delimiter(char) const { return *this; }
    constexpr Unreadable with_bare_value(std::string_view) const { return *this; }
    constexpr Unreadable negatable_flag() const { return *this; }
    constexpr Unreadable negative_numbers() const { return *this; }
    constexpr Unreadable requiring(std::span<const std::string_view>) const { return *this; }
    constexpr Unreadable conflicting_with(std::span<const std::string_view>) const { return *this; }
    constexpr Unreadable required_unless_given(std::span<const std::string_view>) const { return *this; }
    constexpr Unreadable with_aliases(std::span<const std::string_view>) const { return *this; }
    constexpr Unreadable with_visible_aliases(std::span<const std::string_view>) const { return *this; }
    constexpr Unreadable with_short_aliases(std::string_view) const { return *this; }
    constexpr Unreadable with_visible_short_aliases(std::string_view) const { return *this; }
    constexpr Unreadable boolean_value() const { return *this; }
    constexpr Unreadable existing_file() const { return *this; }
    constexpr Unreadable existing_directory() const { return *this; }
    constexpr Unreadable nonexistent_path() const { return *this; }
    constexpr Unreadable in_range(double, double) const { return *this; }
    constexpr Unreadable with_value_names(std::span<const std::string_view>) const { return *this; }
    constexpr Unreadable with_value_count(ValueCount) const { return *this; }
    constexpr Unreadable with_heading(std::string_view) const { return *this; }
    template <std::int64_t, std::int64_t>
    constexpr Unreadable in_range() const {
        return *this;
    }
};

template <class Type>
constexpr bool has_reading() {
    static_assert(HasReading<Type>,
                  "cmdline: a field's type has no reading: specialise cmdline::FieldType<T> for it (T is the "
                  "Type of has_reading<Type> in the instantiation notes)");
    return HasReading<Type>;
}

template <Name Id, class Record, class Type>
using FieldOf = std::conditional_t<HasReading<Type>, fields::Field<Record, Type, Id>, Unreadable<Record, Type, Id>>;

}  // namespace detail

namespace fields {

// A word given by its place among the record's positional fields.
template <detail::Name Id, class Record, class Type>
constexpr detail::FieldOf<Id, Record, Type> positional(Type Record::*member) {
    if constexpr (detail::has_reading<Type>()) {
        static_assert(FieldType<Type>::kind.type != ValueType::flag, "cmdline: a flag cannot be positional");
        static_assert(FieldType<Type>::arity == Arity::one || !detail::ReadsOccurrences<Type>,
                      "cmdline: a positional cannot repeat a group of values (an option can)");
        return {member, detail::Form::positional};
    } else {
        return {};
    }
}

// "--name VALUE".
template <detail::Name Id, class Record, class Type>
constexpr detail::FieldOf<Id, Record, Type> option(Type Record::*member) {
    if constexpr (detail::has_reading<Type>()) {
        static_assert(FieldType<Type>::kind.type != ValueType::flag, "cmdline: a bool field is declared with flag()");
        return {member, detail::Form::option};
    } else {
        return {};
    }
}

// "--name": a bool, false when absent; or an unsigned integer that counts
// the occurrences ("-vvv" is 3), 0 when absent.
template <detail::Name Id, class Record, class Type>
constexpr Field<Record, Type, Id> flag(Type Record::*member) {
    static_assert(std::is_same_v<Type, bool> || (std::unsigned_integral<Type> && sizeof(Type) == sizeof(std::uint64_t)),
                  "cmdline: a flag is a bool, or a std::uint64_t that counts its occurrences");
    return {member, detail::Form::flag};
}

// The words the command does not know, in order and as written: unknown
// options and surplus words (see Command::keep_unknown).
template <detail::Name Id, class Record>
constexpr detail::KeptWords<Record, Id, detail::Kept::unknown> unknown(std::vector<std::string> Record::*member) {
    return {member};
}

// The words after "--", as written: "--" ends the command's own words (see
// Command::keep_after_escape).
template <detail::Name Id, class Record>
constexpr detail::KeptWords<Record, Id, detail::Kept::after_escape> after_escape(
    std::vector<std::string> Record::*member) {
    return {member};
}

// The subcommands of a command: one of them must be chosen, unless the
// field is a std::optional, which stays empty when none is.
template <detail::Name Id, class Record, class Type>
constexpr Field<Record, Type, Id> subcommands(Type Record::*member) {
    static_assert(detail::NestedCommands<Type>,
                  "cmdline: subcommands() holds a std::variant of records, or a type with such a `Variant value`, "
                  "or a std::optional of either");
    return {member, detail::Form::nested};
}

}  // namespace fields

namespace detail {

template <Record T>
inline constexpr std::size_t field_count = std::tuple_size_v<decltype(T::fields())>;

template <class F>
inline constexpr bool is_nested = !is_kept_words<F> && NestedCommands<typename F::value_type>;

template <class F>
inline constexpr bool fills_argument = !is_nested<F> && !is_kept_words<F>;

// Whether a record has a field that keeps these words.
template <Record T, Kept Which>
inline constexpr bool keeps = std::apply(
    [](const auto&... field) {
        return ([&]<class F>(const F&) {
            if constexpr (is_kept_words<F>) {
                return F::which == Which;
            } else {
                return false;
            }
        }(field) ||
                ... || false);
    },
    T::fields());

// The arguments of a record, one per field that the command line fills.
template <Record T>
inline constexpr auto arguments_of = std::apply(
    [](const auto&... field) {
        constexpr std::size_t count = (std::size_t{fills_argument<std::remove_cvref_t<decltype(field)>>} + ... + 0);
        std::array<Argument, count> arguments{};
        [[maybe_unused]] std::size_t next = 0;  // unused by a record without fields
        (
            [&]<class F>(const F& one) {
                if constexpr (fills_argument<F>) arguments[next++] = one.argument();
            }(field),
            ...);
        // A std::vector positional followed by others takes the words they
        // leave, options read between them, rather than every remaining word.
        for (std::size_t i = 0; i < count; ++i) {
            if (arguments[i].arity != Arity::trailing_list) continue;
            for (std::size_t j = i + 1; j < count; ++j) {
                if (!arguments[j].is_positional()) continue;
                arguments[i].arity = Arity::one;
                arguments[i].value_count = ValueCount::at_least(1);
                break;
            }
        }
        return arguments;
    },
    T::fields());

// Counts the members of an aggregate, so that a record whose field list
// forgets a member fails to compile.
struct AnyValue {
    // Never called, only named in `T{..., AnyValue{}}` below. Defined all the
    // same: clang instantiates the constexpr constructors it meets there (a
    // std::optional's), and a conversion to a type of internal linkage that
    // such a body uses must then have a definition.
    template <class T>
    operator T() const noexcept {
        std::abort();
    }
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

// A forgotten member, named by the compiler. `record_object<T>` is declared
// and never defined: only its members' addresses are taken, and a compiler
// shows such an address in a template argument by the member's name
// (`&record_object<Paint>.Paint::wet`, `&record_object.wet`).
template <class T>
extern const T record_object;

// Where one member of record_object lies; structural, so a template argument.
template <class Member>
struct MemberPlace {
    const Member* at;
};

template <class... Members>
constexpr auto places_of(const Members&... members) {
    return std::tuple{MemberPlace<Members>{&members}...};
}

// The places of T's members in declaration order, through a structured
// binding of each count up to 32 members; none for a larger record.
template <class T, std::size_t Count = member_count<T>()>
constexpr auto member_places() {
    if constexpr (Count == 1) {
        const auto& [m0] = record_object<T>;
        return places_of(m0);
    } else if constexpr (Count == 2) {
        const auto& [m0, m1] = record_object<T>;
        return places_of(m0, m1);
    } else if constexpr (Count == 3) {
        const auto& [m0, m1, m2] = record_object<T>;
        return places_of(m0, m1, m2);
    } else if constexpr (Count == 4) {
        const auto& [m0, m1, m2, m3] = record_object<T>;
        return places_of(m0, m1, m2, m3);
    } else if constexpr (Count == 5) {
        const auto& [m0, m1, m2, m3, m4] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4);
    } else if constexpr (Count == 6) {
        const auto& [m0, m1, m2, m3, m4, m5] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5);
    } else if constexpr (Count == 7) {
        const auto& [m0, m1, m2, m3, m4, m5, m6] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6);
    } else if constexpr (Count == 8) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7);
    } else if constexpr (Count == 9) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8);
    } else if constexpr (Count == 10) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9);
    } else if constexpr (Count == 11) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10);
    } else if constexpr (Count == 12) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11);
    } else if constexpr (Count == 13) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12);
    } else if constexpr (Count == 14) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13);
    } else if constexpr (Count == 15) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14);
    } else if constexpr (Count == 16) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15);
    } else if constexpr (Count == 17) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16);
    } else if constexpr (Count == 18) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17);
    } else if constexpr (Count == 19) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18] =
            record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18);
    } else if constexpr (Count == 20) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19] =
            record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19);
    } else if constexpr (Count == 21) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20] =
            record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20);
    } else if constexpr (Count == 22) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                     m21] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21);
    } else if constexpr (Count == 23) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22);
    } else if constexpr (Count == 24) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22, m23] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22, m23);
    } else if constexpr (Count == 25) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22, m23, m24] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22, m23, m24);
    } else if constexpr (Count == 26) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22, m23, m24, m25] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22, m23, m24, m25);
    } else if constexpr (Count == 27) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22, m23, m24, m25, m26] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22, m23, m24, m25, m26);
    } else if constexpr (Count == 28) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22, m23, m24, m25, m26, m27] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22, m23, m24, m25, m26, m27);
    } else if constexpr (Count == 29) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22, m23, m24, m25, m26, m27, m28] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22, m23, m24, m25, m26, m27, m28);
    } else if constexpr (Count == 30) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22, m23, m24, m25, m26, m27, m28, m29] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22, m23, m24, m25, m26, m27, m28, m29);
    } else if constexpr (Count == 31) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22, m23, m24, m25, m26, m27, m28, m29, m30] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22, m23, m24, m25, m26, m27, m28, m29, m30);
    } else if constexpr (Count == 32) {
        const auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20, m21,
                     m22, m23, m24, m25, m26, m27, m28, m29, m30, m31] = record_object<T>;
        return places_of(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17, m18, m19, m20,
                         m21, m22, m23, m24, m25, m26, m27, m28, m29, m30, m31);
    } else {
        return std::tuple<>{};
    }
}

// The position of the first member of T that no field names, or the count.
template <Record T>
constexpr std::size_t first_unlisted_member() {
    constexpr auto members = member_places<T>();
    constexpr auto fielded = std::apply(
        [](const auto&... field) {
            return std::array<const void*, sizeof...(field)>{&(record_object<T>.*field.member)...};
        },
        T::fields());
    return std::apply(
        [&](const auto&... member) {
            std::size_t position = 0;
            for (const void* place : {static_cast<const void*>(member.at)...}) {
                if (std::find(fielded.begin(), fielded.end(), place) == fielded.end()) return position;
                ++position;
            }
            return position;
        },
        members);
}

template <auto>
inline constexpr bool never = false;

// Instantiated for a member that no field names: the compiler shows the
// member's name in this template's argument.
template <auto Member>
struct EveryMemberNeedsAField {
    static_assert(never<Member>,
                  "cmdline: every member of a record needs a field in its fields() list: the member without one is "
                  "named in EveryMemberNeedsAField's argument");
};

// Fails to compile, naming the member, when a member of T has no field.
template <Record T>
constexpr void check_every_member_listed() {
    if constexpr (!lists_every_member<T>) {
        constexpr std::size_t unlisted = first_unlisted_member<T>();
        if constexpr (unlisted < std::tuple_size_v<decltype(member_places<T>())>) {
            EveryMemberNeedsAField<std::get<unlisted>(member_places<T>())>{};
        } else {
            static_assert(lists_every_member<T>,
                          "cmdline: every member of a record needs a field in its fields() list, once");
        }
    }
}

// The type of a record's field of nested subcommands, or void.
template <class... F>
struct FirstNested {
    using type = void;
};
template <class F, class... Rest>
struct FirstNested<F, Rest...> {
    static_assert(!is_nested<F> || std::is_void_v<typename FirstNested<Rest...>::type>,
                  "cmdline: a record holds at most one field of subcommands");
    using type = std::conditional_t<is_nested<F>, typename F::value_type, typename FirstNested<Rest...>::type>;
};
template <class Tuple>
struct NestedIn;
template <class... F>
struct NestedIn<std::tuple<F...>> : FirstNested<F...> {
    // False when a field's type has no reading (reported where it is declared).
    static constexpr bool readable = (F::readable && ...);
};

template <Record T>
using NestedOf = typename NestedIn<decltype(T::fields())>::type;

template <Record T>
consteval Command definition_of();

// The definitions of a variant's records, in declaration order, made once at
// compile time: every definition that holds them views this table.
template <class Variant>
struct Definitions;
template <Record... Records>
struct Definitions<std::variant<Records...>> {
    static constexpr std::array<Command, sizeof...(Records)> table{definition_of<Records>()...};
    static constexpr std::array<std::string_view, sizeof...(Records)> names{CommandInfoOf<Records>::value.name...};

    // The place of the record named `name` in declaration order, or the count.
    static std::size_t index_of(std::string_view name) {
        for (std::size_t index = 0; index < names.size(); ++index) {
            if (names[index] == name) return index;
        }
        return names.size();
    }
};

template <Record T>
consteval Command definition_of() {
    check_every_member_listed<T>();
    // An unreadable field is reported where it is declared; going on would only repeat it.
    if constexpr (!NestedIn<decltype(T::fields())>::readable) {
        return Command{.name = CommandInfoOf<T>::value.name};
    } else {
        constexpr CommandInfo info = CommandInfoOf<T>::value;
        Command command{
            .name = info.name,
            .about = info.about,
            .version = info.version,
            .hidden = info.hidden,
            .aliases = info.aliases,
            .arguments = arguments_of<T>,
            .help_on_empty = info.help_on_empty,
            .visible_aliases = info.visible_aliases,
            .builtins = info.builtins,
            .subcommand_prefixes = info.subcommand_prefixes,
            .subcommand_ignore_case = info.subcommand_ignore_case,
            .keep_unknown = keeps<T, Kept::unknown>,
            .keep_after_escape = keeps<T, Kept::after_escape>,
            .footer = info.footer,
            .response_files = info.response_files,
        };
        if constexpr (!std::is_void_v<NestedOf<T>>) {
            using Nested = Subcommands<NestedOf<T>>;
            command.subcommands = Definitions<typename Nested::Variant>::table;
            if constexpr (!Nested::optional) {
                command.subcommand_required = true;
                command.help_on_empty = true;
            }
        }
        return command;
    }
}

// Reads the field `id` of type T from `values` into `field`.
template <class T>
void read_field_value(T& field, MatchedValues& values, std::string_view id) {
    using Type = FieldType<T>;
    if constexpr (ReadsOccurrences<T>) {
        std::vector<std::vector<Value>> occurrences = values.take_occurrences(id);
        if (occurrences.empty()) {
            if (Type::required) throw RecordMismatch(RecordMismatch::Reason::missing_value, id);
            return;
        }
        if constexpr (Type::arity == Arity::one) occurrences.resize(1);
        for (const std::vector<Value>& occurrence : occurrences) {
            if (!Type::store_occurrence(field, occurrence)) {
                throw RecordMismatch(RecordMismatch::Reason::missing_value, id);
            }
        }
    } else if constexpr (Type::arity == Arity::trailing_list) {
        for (const Value& value : values.take_all(id)) {
            if (const auto* held = std::get_if<typename Type::Held>(&value)) Type::store(field, *held);
        }
    } else {
        const std::optional<Value> value = values.take_one(id);
        const auto* held = value ? std::get_if<typename Type::Held>(&*value) : nullptr;
        if (held != nullptr) {
            Type::store(field, *held);
        } else if (Type::required) {
            throw RecordMismatch(RecordMismatch::Reason::missing_value, id);
        }
    }
}

template <NestedCommands Holder>
void read_subcommands(Holder& target, MatchedValues& matches);

template <class Field, class Record>
void read_field(const Field& field, Record& record, MatchedValues& values) {
    auto& target = record.*field.member;
    if constexpr (is_kept_words<Field>) {
        const auto words = Field::which == Kept::unknown ? values.unknown() : values.after_escape();
        target.assign(words.begin(), words.end());
    } else if constexpr (fills_argument<Field>) {
        read_field_value(target, values, Field::id);
    } else {
        read_subcommands(target, values);
    }
}

// Reads the fields of `record`, in declaration order, from the matched values of its command level.
template <Record T>
void read_fields(T& record, MatchedValues& values) {
    if constexpr (NestedIn<decltype(T::fields())>::readable) {
        std::apply([&](const auto&... field) { (read_field(field, record, values), ...); }, T::fields());
    }
}

// Makes the record `T` in `variant`, where it stays (records are never moved
// up through results), and reads it.
template <class Variant, Record T>
void emplace_and_read(Variant& variant, MatchedValues& values) {
    read_fields(variant.template emplace<T>(), values);
}

template <class Variant>
struct Readers;
template <class... Records>
struct Readers<std::variant<Records...>> {
    // In declaration order, as Definitions::index_of counts.
    static constexpr std::array<void (*)(std::variant<Records...>&, MatchedValues&), sizeof...(Records)> by_index{
        &emplace_and_read<std::variant<Records...>, Records>...};
};

// Reads the record named by the chosen subcommand into `target`.
template <NestedCommands Holder>
void read_subcommands(Holder& target, MatchedValues& matches) {
    using Nested = Subcommands<Holder>;
    using Variant = typename Nested::Variant;
    auto chosen = matches.take_subcommand();
    if (!chosen) {
        if constexpr (Nested::optional) return;
        throw RecordMismatch(RecordMismatch::Reason::no_subcommand, {});
    }
    const std::size_t index = Definitions<Variant>::index_of(chosen->name);
    if (index == Definitions<Variant>::names.size()) {
        throw RecordMismatch(RecordMismatch::Reason::unknown_subcommand, chosen->name);
    }
    Readers<Variant>::by_index[index](Nested::variant_of(target), chosen->values);
}

template <class T>
concept Readable = Record<T> || NestedCommands<T>;

template <Readable T>
void read_into(T& target, MatchedValues& values) {
    if constexpr (Record<T>) {
        read_fields(target, values);
    } else {
        read_subcommands(target, values);
    }
}

}  // namespace detail

// The definition of a record's command, a constant checked at compile time.
template <Record T>
inline constexpr Command record_definition = detail::definition_of<T>();

// Reads T from the matched values of one command level, taking them out:
// a record from its fields (and the subcommand chosen below it), or a holder
// of subcommands (a std::variant of records, or a type holding one as
// `value`) from the subcommand chosen at that level. The values are those
// that a parse with a definition holding T's gave at T's level, such as the
// values of a record_definition<T> placed among other subcommands. Values
// that do not fill T are the program's fault: RecordMismatch, or
// UnknownArgumentId for a field the level does not define.
template <detail::Readable T>
[[nodiscard]] T read_record(MatchedValues& values) {
    T record{};
    detail::read_into(record, values);
    return record;
}

namespace detail {
// The record of a parse of its definition, or its failure.
template <Record T>
Result<T> record_of(Result<MatchedValues> matches) {
    if (!matches) return std::move(matches).error();
    // Read where it stays: moving a record moves every field of its subcommands' variant.
    Result<T> record{T{}};
    read_into(*record, *matches);
    return record;
}
}  // namespace detail

// Parses `args` (the program name first) into the record T. Help and version
// requests come back as failures of their own kinds carrying the text to show,
// as with parse(). Never prints, never exits.
template <Record T>
[[nodiscard]] Result<T> parse_record(std::span<const std::string_view> args) {
    static_assert(sound_definition<record_definition<T>>);
    return detail::record_of<T>(parse(record_definition<T>, args));
}

// As above, with the environment read through `environment` and the values
// of a configuration file (see parse() in parser.hpp).
template <Record T>
[[nodiscard]] Result<T> parse_record(std::span<const std::string_view> args, const EnvironmentLookup& environment,
                                     const ConfigSource& config) {
    static_assert(sound_definition<record_definition<T>>);
    return detail::record_of<T>(parse(record_definition<T>, args, environment, config));
}

template <Record T>
[[nodiscard]] Result<T> parse_record(std::initializer_list<std::string_view> args) {
    return parse_record<T>(std::span<const std::string_view>(args.begin(), args.size()));
}

template <Record T>
[[nodiscard]] Result<T> parse_record(int argc, const char* const* argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    return parse_record<T>(std::span<const std::string_view>(args));
}

}  // namespace cmdline
