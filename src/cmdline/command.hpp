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

namespace cmdline {

// How the words given to an argument are read.
enum class ValueType : std::uint8_t {
    flag,             // no value: present or not
    text,             // any valid UTF-8, the empty word included
    path,             // any non-empty bytes, not checked for UTF-8
    unsigned64,       // decimal, optional '+', 0..=18446744073709551615
    ranged_signed64,  // decimal, optional sign, read as int64 and checked against [minimum, maximum]
};

struct ValueKind {
    ValueType type = ValueType::text;
    std::int64_t minimum = 0;  // ranged_signed64 only, inclusive
    std::int64_t maximum = 0;  // ranged_signed64 only, inclusive

    static constexpr ValueKind flag() { return {ValueType::flag}; }
    static constexpr ValueKind text() { return {ValueType::text}; }
    static constexpr ValueKind path() { return {ValueType::path}; }
    static constexpr ValueKind unsigned64() { return {ValueType::unsigned64}; }
    static constexpr ValueKind ranged(std::int64_t minimum, std::int64_t maximum) {
        return {ValueType::ranged_signed64, minimum, maximum};
    }
    constexpr bool operator==(const ValueKind&) const = default;
};

enum class Arity : std::uint8_t {
    one,            // exactly one value per occurrence
    trailing_list,  // a last positional that takes every remaining word, one or more
};

// One of the words that an argument with choices accepts, with what it means.
struct Choice {
    std::string_view value;
    std::string_view help{};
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
    std::string_view env{};  // an environment variable whose value stands in when the argument is not given
    ValueKind kind = ValueKind::text();
    Arity arity = Arity::one;
    bool hidden = false;
    // When not empty, the only words accepted (after `kind` has read them), in the order help lists them.
    std::span<const Choice> choices{};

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
