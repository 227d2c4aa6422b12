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
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "cmdline/builtin_names.hpp"
#include "utf8/decimal.hpp"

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
    ValueKind kind = ValueKind::text();
    Arity arity = Arity::one;
    bool hidden = false;
    // When not empty, the only words accepted (after `kind` has read them), in the order help lists them.
    std::span<const Choice> choices{};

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

    // How help and the manual page present the argument; each off by default.
    std::string_view heading{};  // listed in a section of this name instead of "Arguments" or "Options"
    bool show_range = false;     // help shows the range of a ranged kind: "[range: 1..=4]"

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

    // How help and the manual page present the command; off by default.
    std::string_view footer{};  // a text that help shows after everything else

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
    using vesk::utf8::DecimalFault;
    switch (kind.type) {
        case ValueType::flag:
            return true;
        case ValueType::path:
            return !word.empty();
        case ValueType::unsigned64:
            return vesk::utf8::read_decimal<std::uint64_t>(word).fault == DecimalFault::none;
        case ValueType::ranged_signed64: {
            const auto number = vesk::utf8::read_decimal<std::int64_t>(word);
            return number.fault == DecimalFault::none && number.value >= kind.minimum && number.value <= kind.maximum;
        }
        case ValueType::signed64:
            return reads_in_constant(
                ValueKind::ranged(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()),
                word);
        case ValueType::floating:
        case ValueType::custom:
            // Left to the check at run time: a constant expression can neither
            // read a double from text as strtod does nor call a user's reader.
            return true;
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

// By identity rather than by address: a sanitizer build refuses to compare
// addresses in a constant expression.
constexpr bool has_argument(const Command& command, std::string_view id) {
    for (const Argument& argument : command.arguments) {
        if (argument.id == id) return true;
    }
    return false;
}

// The kind of the argument `id`, which the command has.
constexpr ValueKind kind_of(const Command& command, std::string_view id) {
    for (const Argument& argument : command.arguments) {
        if (argument.id == id) return argument.kind;
    }
    return ValueKind::text();
}

// Each id of a rule must be another argument of the same command.
constexpr std::optional<DefinitionFault> check_rule_ids(const Command& command, const Argument& argument,
                                                        const DefinitionFault& name, std::string_view rule,
                                                        std::span<const std::string_view> ids) {
    for (const std::string_view id : ids) {
        if (id == argument.id) return name + " " + rule + " itself";
        if (!has_argument(command, id)) return name + " " + rule + " the unknown argument '" + id + "'";
    }
    return std::nullopt;
}

// The checks of the features that an argument turns on beyond its kind and arity.
constexpr std::optional<DefinitionFault> check_features(const Command& command, const Argument& argument,
                                                        const DefinitionFault& name) {
    // A function's address is no constant to a sanitizer build: checked at run time.
    if (!std::is_constant_evaluated() && argument.kind.type == ValueType::custom && argument.kind.check == nullptr)
        return name + " has a custom kind without a check";
    if (argument.count && !argument.is_flag()) return name + " counts its occurrences but is not a flag";
    if (argument.arity == Arity::repeated) {
        if (argument.is_positional()) return name + " is repeated but positional";
        if (argument.is_flag()) return name + " is a repeated flag (a flag counts its occurrences instead)";
    }
    if (argument.delimiter != '\0' && argument.arity != Arity::repeated)
        return name + " has a delimiter but is not repeated";
    if (argument.global && argument.is_positional()) return name + " is global but positional";
    if (!argument.env.empty() && argument.is_flag()) return name + " is a flag with an environment variable";
    if (argument.allow_negative_numbers && argument.is_flag()) return name + " is a flag that allows negative numbers";
    if (argument.show_range && argument.kind.type != ValueType::ranged_signed64)
        return name + " shows a range but its kind has none";
    if (argument.bare_value) {
        if (argument.is_flag() || argument.is_positional())
            return name + " has a bare value but takes no optional value";
        if (argument.arity != Arity::one) return name + " has a bare value but is not single";
        if (!reads(argument.kind, *argument.bare_value)) return name + " has a bare value that its kind refuses";
    }
    if (argument.negatable) {
        if (!argument.is_flag() || argument.long_name.empty() || argument.count)
            return name + " is negatable but not a plain flag with a long name";
        for (const Argument& other : command.arguments) {
            if (other.long_name.size() == argument.long_name.size() + 3 && other.long_name.starts_with("no-") &&
                other.long_name.ends_with(argument.long_name)) {
                return name + " is negatable and its negation repeats the long name '--" + other.long_name + "'";
            }
        }
    }
    if (auto problem = check_rule_ids(command, argument, name, "requires", argument.requires_arguments)) return problem;
    if (auto problem = check_rule_ids(command, argument, name, "conflicts with", argument.conflicts_with))
        return problem;
    if (auto problem = check_rule_ids(command, argument, name, "is required unless", argument.required_unless))
        return problem;
    if (!argument.required_unless.empty() && argument.required)
        return name + " is required and required unless another is given";
    if (!argument.default_if.empty()) {
        if (argument.is_flag()) return name + " is a flag with a conditional default";
        for (const DefaultIf& rule : argument.default_if) {
            const std::span<const std::string_view> other(&rule.other, 1);
            if (auto problem = check_rule_ids(command, argument, name, "has a default that depends on", other))
                return problem;
            if (rule.equals && !reads(kind_of(command, rule.other), *rule.equals))
                return name + " has a default that depends on a value that the kind of '" + rule.other + "' refuses";
            if (!reads(argument.kind, rule.value)) return name + " has a conditional default that its kind refuses";
        }
    }
    return std::nullopt;
}

// Choices are words the kind reads, each given once, none empty, and a
// default is one of them.
constexpr std::optional<DefinitionFault> check_choices(const Argument& argument, const DefinitionFault& name) {
    if (argument.choices.empty()) return std::nullopt;
    if (argument.is_flag()) return name + " is a flag with choices";
    for (std::size_t i = 0; i < argument.choices.size(); ++i) {
        const std::string_view value = argument.choices[i].value;
        if (value.empty()) return name + " has an empty choice";
        for (std::size_t j = 0; j < i; ++j) {
            if (argument.choices[j].value == value) return name + " has the choice '" + value + "' twice";
        }
        if (!reads(argument.kind, value)) return name + " has the choice '" + value + "' that its kind refuses";
    }
    if (argument.default_value) {
        bool chosen = false;
        for (const Choice& choice : argument.choices) chosen = chosen || choice.value == *argument.default_value;
        if (!chosen) return name + " has a default that is none of its choices";
    }
    return std::nullopt;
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
        if (argument.long_name == help_flag.long_name || argument.short_name == help_flag.short_name)
            return name + " takes the name of the help flag";
        if (command.version &&
            (argument.long_name == version_flag.long_name || argument.short_name == version_flag.short_name)) {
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
        if (auto problem = check_features(command, argument, name)) return problem;
        if (auto problem = check_choices(argument, name)) return problem;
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

// The commands above the one being checked, innermost first: a chain on the
// stack, since a constant expression keeps no vector.
// Their number is passed beside it, so that the walk compares no address:
// a sanitizer build refuses that in a constant expression.
struct Enclosing {
    const Command* command;
    const Enclosing* outer;
};

// The global options of the commands above are accepted here too, so no
// argument here may take one of their names.
constexpr std::optional<DefinitionFault> check_globals(const Command& command, const DefinitionFault& where,
                                                       const Enclosing* above, std::size_t above_levels) {
    for (const Argument& argument : command.arguments) {
        const Enclosing* level = above;
        for (std::size_t left = above_levels; left > 0; --left, level = level->outer) {
            for (const Argument& global : level->command->arguments) {
                if (!global.global) continue;
                const bool same_long = !argument.long_name.empty() && argument.long_name == global.long_name;
                const bool same_short = argument.short_name != '\0' && argument.short_name == global.short_name;
                if (same_long || same_short) {
                    return where + " argument '" + argument.id + "' takes a name of the global option '" + global.id +
                           "' above";
                }
            }
        }
    }
    return std::nullopt;
}

constexpr std::optional<DefinitionFault> check_command(const Command& command, const DefinitionFault& where,
                                                       const Enclosing* above = nullptr, std::size_t above_levels = 0) {
    if (command.name.empty()) return where + ": a command has no name";
    if (auto problem = check_arguments(command, where)) return problem;
    if (auto problem = check_globals(command, where, above, above_levels)) return problem;
    const Enclosing here{&command, above};
    for (std::size_t i = 0; i < command.subcommands.size(); ++i) {
        const Command& subcommand = command.subcommands[i];
        const DefinitionFault name = where + " " + subcommand.name;
        if (answers_to(subcommand, help_subcommand_name)) return name + " takes the name of the help subcommand";
        for (std::size_t j = 0; j < i; ++j) {
            const Command& other = command.subcommands[j];
            bool clash = answers_to(other, subcommand.name);
            for (const std::string_view alias : subcommand.aliases) clash = clash || answers_to(other, alias);
            if (clash) return name + " repeats a name or alias of " + other.name;
        }
        if (auto problem = check_command(subcommand, name, &here, above_levels + 1)) return problem;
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
