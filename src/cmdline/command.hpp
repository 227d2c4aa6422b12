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

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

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

// The description of a definition's first inconsistency, held in a fixed
// buffer rather than a std::string so that it can be made while a constant
// definition is checked at compile time (and be a template argument, which is
// how a compiler names it). A longer description is cut, ending in "...".
struct DefinitionFault {
    static constexpr std::size_t capacity = 240;
    // Public, so that a fault is a structural type (see SoundDefinition).
    char text[capacity]{};
    std::size_t size = 0;

    constexpr DefinitionFault() = default;
    constexpr DefinitionFault(std::string_view start) { *this += start; }

    [[nodiscard]] constexpr std::string_view message() const { return {text, size}; }
    [[nodiscard]] constexpr bool empty() const { return size == 0; }

    constexpr DefinitionFault& operator+=(std::string_view more) {
        for (const char character : more) {
            if (size == capacity) {
                for (std::size_t i = capacity - 3; i < capacity; ++i) text[i] = '.';
                break;
            }
            text[size++] = character;
        }
        return *this;
    }
    friend constexpr DefinitionFault operator+(DefinitionFault fault, std::string_view more) { return fault += more; }
    friend constexpr bool operator==(const DefinitionFault& fault, std::string_view other) {
        return fault.message() == other;
    }
    friend std::ostream& operator<<(std::ostream& out, const DefinitionFault& fault);
};

// Describes the first inconsistency of a definition (duplicate names, a trailing
// list that is not the last positional, a default its kind refuses, ...), or
// nothing when the whole tree is sound. Parsing assumes a sound definition.
// The same function checks a tree made at run time and, in a constant
// expression, a constant tree: see SoundDefinition for making an unsound
// constant tree fail to compile.
[[nodiscard]] constexpr std::optional<DefinitionFault> check_definition(const Command& command);

namespace detail {

// Whether `kind` reads `word`, in a constant expression, where read_value()
// (which also says why not) cannot run. Tests hold it to read_value().
constexpr bool reads_in_constant(const ValueKind& kind, std::string_view word) {
    // The number that `digits` spell, when they do and it is at most `limit`.
    const auto number_of = [](std::string_view digits, std::uint64_t limit) -> std::optional<std::uint64_t> {
        if (digits.empty()) return std::nullopt;
        std::uint64_t number = 0;
        for (const char character : digits) {
            if (character < '0' || character > '9') return std::nullopt;
            const auto digit = static_cast<std::uint64_t>(character - '0');
            if (number > (limit - digit) / 10) return std::nullopt;
            number = number * 10 + digit;
        }
        return number;
    };
    switch (kind.type) {
        case ValueType::flag:
            return true;
        case ValueType::path:
            return !word.empty();
        case ValueType::unsigned64:
            if (!word.empty() && word.front() == '+') word.remove_prefix(1);
            return number_of(word, ~std::uint64_t{0}).has_value();
        case ValueType::ranged_signed64: {
            const bool negative = !word.empty() && word.front() == '-';
            if (!word.empty() && (negative || word.front() == '+')) word.remove_prefix(1);
            const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
            const auto magnitude = number_of(word, limit);
            if (!magnitude) return false;
            const auto number = static_cast<std::int64_t>(negative ? 0 - *magnitude : *magnitude);
            return number >= kind.minimum && number <= kind.maximum;
        }
        case ValueType::text:
            break;
    }
    // Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
    for (std::size_t i = 0; i < word.size();) {
        const auto lead = static_cast<unsigned char>(word[i]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (word.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(word[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

bool reads_at_run_time(const ValueKind& kind, std::string_view word);

constexpr bool reads(const ValueKind& kind, std::string_view word) {
    if (std::is_constant_evaluated()) return reads_in_constant(kind, word);
    return reads_at_run_time(kind, word);
}

constexpr std::optional<DefinitionFault> check_arguments(const Command& command, const DefinitionFault& where) {
    bool seen_trailing = false;
    bool seen_optional_positional = false;
    for (std::size_t i = 0; i < command.arguments.size(); ++i) {
        const Argument& argument = command.arguments[i];
        const DefinitionFault name = where + " argument '" + argument.id + "'";
        if (argument.id.empty()) return where + ": an argument has no identifier";
        for (std::size_t j = 0; j < i; ++j) {
            const Argument& other = command.arguments[j];
            if (other.id == argument.id) return name + " is defined twice";
            if (!argument.long_name.empty() && other.long_name == argument.long_name) {
                return name + " repeats the long name '--" + argument.long_name + "'";
            }
            if (argument.short_name != '\0' && other.short_name == argument.short_name) {
                return name + " repeats the short name '-" + std::string_view(&argument.short_name, 1) + "'";
            }
        }
        if (argument.long_name == "help" || argument.short_name == 'h')
            return name + " takes the name of the help flag";
        if (command.version && (argument.long_name == "version" || argument.short_name == 'V')) {
            return name + " takes the name of the version flag";
        }
        if (argument.is_positional()) {
            if (argument.is_flag()) return name + " is a positional flag";
            if (seen_trailing) return name + " follows a trailing list";
            if (argument.required && seen_optional_positional)
                return name + " is required after an optional positional";
            if (!argument.required) seen_optional_positional = true;
            if (argument.arity == Arity::trailing_list) seen_trailing = true;
        } else if (argument.arity == Arity::trailing_list) {
            return name + " is a trailing list but not positional";
        }
        if (argument.default_value) {
            if (argument.is_flag()) return name + " is a flag with a default";
            if (argument.required) return name + " is required and has a default";
            if (!reads(argument.kind, *argument.default_value)) return name + " has a default that its kind refuses";
        }
    }
    if (seen_trailing && !command.subcommands.empty()) return where + " has a trailing list and subcommands";
    for (const ArgumentGroup& group : command.groups) {
        for (const std::string_view member : group.members) {
            bool known = false;
            for (const Argument& argument : command.arguments) known = known || argument.id == member;
            if (!known) return where + " group '" + group.id + "' names the unknown argument '" + member + "'";
        }
    }
    return std::nullopt;
}

constexpr bool answers_to(const Command& command, std::string_view word) {
    if (command.name == word) return true;
    for (const std::string_view alias : command.aliases) {
        if (alias == word) return true;
    }
    return false;
}

constexpr std::optional<DefinitionFault> check_command(const Command& command, const DefinitionFault& where) {
    if (command.name.empty()) return where + ": a command has no name";
    if (auto problem = check_arguments(command, where)) return problem;
    for (std::size_t i = 0; i < command.subcommands.size(); ++i) {
        const Command& subcommand = command.subcommands[i];
        const DefinitionFault name = where + " " + subcommand.name;
        if (answers_to(subcommand, "help")) return name + " takes the name of the help subcommand";
        for (std::size_t j = 0; j < i; ++j) {
            const Command& other = command.subcommands[j];
            bool clash = answers_to(other, subcommand.name);
            for (const std::string_view alias : subcommand.aliases) clash = clash || answers_to(other, alias);
            if (clash) return name + " repeats a name or alias of " + other.name;
        }
        if (auto problem = check_command(subcommand, name)) return problem;
    }
    return std::nullopt;
}

}  // namespace detail

constexpr std::optional<DefinitionFault> check_definition(const Command& command) {
    return detail::check_command(command, DefinitionFault(command.name));
}

// True for a sound constant tree; for an unsound one, compiling fails where
// the compiler names the fault as the argument of SoundDefinition:
//
//   static constexpr cmdline::Command tool{...};
//   static_assert(cmdline::sound_definition<tool>);
template <DefinitionFault Fault>
struct SoundDefinition {
    static_assert(Fault.empty(),
                  "cmdline: the constant definition is unsound: its fault is the DefinitionFault argument of "
                  "SoundDefinition in the instantiation notes (check_definition() tells it at run time too)");
    static constexpr bool value = true;
};

template <const Command& Tree>
inline constexpr bool sound_definition = SoundDefinition<check_definition(Tree).value_or(DefinitionFault{})>::value;

}  // namespace cmdline
