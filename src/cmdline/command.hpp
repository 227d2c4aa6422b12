#pragma once
// Declarative command definitions: a tree of commands with their arguments.
//
// A definition views its texts, its argument tables and its subcommands; it
// never copies them. Keep what it points at alive for as long as the
// definition and any MatchedValues parsed with it are used (string literals
// and constexpr tables always are). A whole tree can therefore be a constant,
// and making a definition from it costs nothing but the top-level value. A
// tree made at run time keeps its subcommands in storage of its own, such as
// a std::vector<Command> that outlives the definition.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace cmdline {

// The reading of a user's own value type: specialise it with
//
//   static std::variant<T, std::string> read(std::string_view word);
//
// which gives the value, or the reason the word is refused (shown after
// "invalid value 'WORD' for 'ARGUMENT': "). Declare the argument with
// ValueKind::read_as<T>() and take its values with take_as<T>() or
// take_all_as<T>() (matched_values.hpp). The reading must depend on the word
// alone: it runs when the word is matched and again when it is taken.
template <class T>
struct Reader;

// Checks a word through a Reader: the refusal's detail, or nothing.
using WordCheck = std::optional<std::string> (*)(std::string_view word);

template <class T>
std::optional<std::string> check_with_reader(std::string_view word) {
    auto read = Reader<T>::read(word);
    if (read.index() == 1) return std::get<1>(std::move(read));  // by index: T may itself be std::string
    return std::nullopt;
}

// How the words given to an argument are read.
enum class ValueType : std::uint8_t {
    flag,             // no value: present or not
    text,             // any valid UTF-8, the empty word included
    path,             // any non-empty bytes, not checked for UTF-8
    unsigned64,       // decimal, optional '+', 0..=18446744073709551615
    ranged_signed64,  // decimal, optional sign, read as int64 and checked against [minimum, maximum]
    signed64,         // decimal, optional sign, any int64
    floating,         // a finite decimal number read as a double ("1.5", "-2e3"); nan and inf are refused
    custom,           // checked by `check`; held as the word and read again by take_as<T>()
};

struct ValueKind {
    ValueType type = ValueType::text;
    std::int64_t minimum = 0;  // ranged_signed64 only, inclusive
    std::int64_t maximum = 0;  // ranged_signed64 only, inclusive

    WordCheck check = nullptr;  // custom only

    static constexpr ValueKind flag() { return {ValueType::flag}; }
    static constexpr ValueKind text() { return {ValueType::text}; }
    static constexpr ValueKind path() { return {ValueType::path}; }
    static constexpr ValueKind unsigned64() { return {ValueType::unsigned64}; }
    static constexpr ValueKind ranged(std::int64_t minimum, std::int64_t maximum) {
        return {ValueType::ranged_signed64, minimum, maximum};
    }
    static constexpr ValueKind signed64() { return {ValueType::signed64}; }
    static constexpr ValueKind floating() { return {ValueType::floating}; }
    // A user's own type, read through its Reader<T> specialisation.
    template <class T>
    static constexpr ValueKind read_as() {
        return {ValueType::custom, 0, 0, &check_with_reader<T>};
    }
    constexpr bool operator==(const ValueKind&) const = default;
};

enum class Arity : std::uint8_t {
    one,            // exactly one value per occurrence
    trailing_list,  // a last positional that takes every remaining word, one or more
    repeated,       // an option given any number of times, every value kept in order
};

// A default taken only when another argument has a given value: the first
// rule whose argument matches gives the default.
struct DefaultIf {
    std::string_view other{};                  // the id of the other argument
    std::optional<std::string_view> equals{};  // read by the other's kind; nothing: whenever it is given
    std::string_view value{};                  // the default, read by this argument's kind
};

// One argument. It is positional when it has neither a long nor a short name;
// positionals are matched in the order in which the command lists them.
struct Argument {
    std::string_view id{};
    std::string_view long_name{};  // without the leading "--"
    char short_name = '\0';
    std::string_view value_name{};
    std::string_view help{};
    bool required = false;
    // Read through the same value reading as a typed word, so it must be valid for `kind`.
    std::optional<std::string_view> default_value{};
    ValueKind kind = ValueKind::text();
    Arity arity = Arity::one;
    bool hidden = false;

    // Each field below is off by default; the parser looks at one only where it matters.
    char delimiter = '\0';   // repeated only: each value is split on it ("--tag=a,b")
    bool count = false;      // a flag that counts its occurrences ("-vvv" is 3), held as std::uint64_t
    bool global = false;     // an option also accepted by every command below; its values stay at this level
    std::string_view env{};  // an environment variable read when the argument is not on the command line
    bool allow_negative_numbers = false;  // a word "-" then a digit is a value, not an option
    // An option given without a value ("--color", not "--color=always") takes
    // this one; it never takes the next word.
    std::optional<std::string_view> bare_value{};
    bool negatable = false;  // a flag with a long name that "--no-NAME" sets to false
    // Rules between arguments, by id. "Given" means on the command line or from the environment.
    std::span<const std::string_view> requires_arguments{};  // given only together with each of these
    std::span<const std::string_view> conflicts_with{};      // never given together with any of these
    std::span<const std::string_view> required_unless{};     // required unless one of these is given
    std::span<const DefaultIf> default_if{};

    [[nodiscard]] constexpr bool is_positional() const { return long_name.empty() && short_name == '\0'; }
    [[nodiscard]] constexpr bool is_flag() const { return kind.type == ValueType::flag; }
};

// A named set of arguments. With `multiple` false at most one member may be
// given; with `required` true at least one must be.
struct ArgumentGroup {
    std::string_view id{};
    std::span<const std::string_view> members{};
    bool multiple = true;
    bool required = false;
};

struct Command {
    std::string_view name{};
    std::string_view about{};
    std::optional<std::string_view> version{};    // enables -V/--version on this command only
    bool hidden = false;                          // left out of its parent's help listing
    std::span<const std::string_view> aliases{};  // hidden aliases, accepted like the name
    std::span<const Argument> arguments{};
    std::span<const ArgumentGroup> groups{};
    std::span<const Command> subcommands{};  // in the order help lists them
    bool subcommand_required = false;
    bool help_on_empty = false;  // nothing given: answer with the help instead of a parse

    [[nodiscard]] const Command* find_subcommand(std::string_view name_or_alias) const;
    [[nodiscard]] const Argument* find_argument(std::string_view argument_id) const;
};

// Describes the first inconsistency of a definition (duplicate names, a trailing
// list that is not the last positional, a default its kind refuses, ...), or
// nothing when the whole tree is sound. For tests of a grammar; parsing assumes
// a sound definition.
[[nodiscard]] std::optional<std::string> check_definition(const Command& command);

}  // namespace cmdline
