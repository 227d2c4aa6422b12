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
#include <utility>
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

    // Where values come from beyond the command line; off by default.
    // An option of the top command, of kind path or text, that names the
    // configuration file which parse() reads (see file_values.hpp).
    bool config_file = false;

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

    // Where the words are read from, beyond the argument vector; each off by default.
    // A word "@FILE" where an argument of this command begins stands for the
    // file's lines, one argument each (see README, "Response files").
    bool response_files = false;

    [[nodiscard]] const Command* find_subcommand(std::string_view name_or_alias) const;
    [[nodiscard]] const Argument* find_argument(std::string_view argument_id) const;
};

// What is wrong with a definition, one kind per check: the name a compiler
// shows for an unsound constant tree (see SoundDefinition), and what a
// program can tell apart at run time.
enum class FaultKind : std::uint8_t {
    none,  // the definition is sound
    // A command and its subcommands
    command_without_name,
    subcommand_takes_help_name,
    subcommand_name_repeated,
    trailing_list_and_subcommands,
    group_names_unknown_argument,
    // An argument's names
    argument_without_id,
    argument_defined_twice,
    long_name_repeated,
    short_name_repeated,
    takes_help_flag,
    takes_version_flag,
    takes_global_option_name,
    // Positionals and lists
    positional_flag,
    follows_trailing_list,
    required_after_optional,
    trailing_list_not_positional,
    // Defaults
    flag_with_default,
    required_with_default,
    default_refused,
    // The features beyond kind and arity
    custom_kind_without_check,
    count_without_flag,
    repeated_positional,
    repeated_flag,
    delimiter_without_repetition,
    global_positional,
    flag_with_environment,
    flag_with_negative_numbers,
    bare_value_without_optional_value,
    bare_value_not_single,
    bare_value_refused,
    negatable_not_plain_flag,
    negation_repeats_long_name,
    rule_names_itself,
    rule_names_unknown_argument,
    required_and_required_unless,
    flag_with_conditional_default,
    conditional_value_refused,
    conditional_default_refused,
    // Choices
    flag_with_choices,
    empty_choice,
    choice_repeated,
    choice_refused,
    default_not_a_choice,
    // Configuration files
    config_file_not_single_path_option,
    config_file_below_top,
    config_file_twice,
};

namespace detail {
struct FaultPlace;
}

// A definition's first inconsistency: its kind, and its description held in
// a fixed buffer rather than a std::string so that it can be made while a
// constant definition is checked at compile time. A longer description is
// cut, ending in "...". The description names the argument, group or
// command concerned, its subject.
class DefinitionFault {
public:
    static constexpr std::size_t capacity = 240;

    constexpr DefinitionFault() = default;

    [[nodiscard]] constexpr FaultKind kind() const { return kind_; }
    [[nodiscard]] constexpr std::string_view message() const { return {text_, size_}; }
    // The name of the argument, group or command concerned, as the message
    // gives it (empty for a command without a name).
    [[nodiscard]] constexpr std::string_view subject() const { return message().substr(subject_start_, subject_size_); }
    [[nodiscard]] constexpr bool empty() const { return size_ == 0; }

    friend constexpr bool operator==(const DefinitionFault& fault, std::string_view other) {
        return fault.message() == other;
    }
    friend std::ostream& operator<<(std::ostream& out, const DefinitionFault& fault);

private:
    friend struct detail::FaultPlace;

    constexpr void append(std::string_view more) {
        for (const char character : more) {
            if (size_ == capacity) {
                for (std::size_t i = capacity - 3; i < capacity; ++i) text_[i] = '.';
                break;
            }
            text_[size_++] = character;
        }
    }

    FaultKind kind_ = FaultKind::none;
    char text_[capacity]{};
    std::size_t size_ = 0;
    std::size_t subject_start_ = 0;
    std::size_t subject_size_ = 0;
};

namespace detail {

// Where a fault lies, as its description begins ("tool run argument
// 'count'"), with the name it concerns marked. A check ends it with
// because(), which gives the fault its kind: a description without a kind
// is not a fault.
struct FaultPlace {
    DefinitionFault fault;

    // The command at the top of a tree.
    static constexpr FaultPlace top(std::string_view name) { return FaultPlace{}.naming("", name, ""); }

    // This place, then `before`, the subject `name` and `after`.
    [[nodiscard]] constexpr FaultPlace naming(std::string_view before, std::string_view name,
                                              std::string_view after) const {
        FaultPlace place = *this;
        place.fault.append(before);
        place.fault.subject_start_ = place.fault.size_;
        place.fault.append(name);
        place.fault.subject_size_ = place.fault.size_ - place.fault.subject_start_;
        place.fault.append(after);
        return place;
    }

    // The fault of this kind here, its description going on with `words`.
    template <class... Words>
    [[nodiscard]] constexpr DefinitionFault because(FaultKind kind, const Words&... words) const {
        DefinitionFault described = fault;
        described.kind_ = kind;
        (described.append(std::string_view(words)), ...);
        return described;
    }
};

}  // namespace detail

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
                                                        const FaultPlace& name, std::string_view rule,
                                                        std::span<const std::string_view> ids) {
    for (const std::string_view id : ids) {
        if (id == argument.id) return name.because(FaultKind::rule_names_itself, " ", rule, " itself");
        if (!has_argument(command, id))
            return name.because(FaultKind::rule_names_unknown_argument, " ", rule, " the unknown argument '", id, "'");
    }
    return std::nullopt;
}

// The checks of the features that an argument turns on beyond its kind and arity.
constexpr std::optional<DefinitionFault> check_features(const Command& command, const Argument& argument,
                                                        const FaultPlace& name) {
    // A function's address is no constant to a sanitizer build: checked at run time.
    if (!std::is_constant_evaluated() && argument.kind.type == ValueType::custom && argument.kind.check == nullptr)
        return name.because(FaultKind::custom_kind_without_check, " has a custom kind without a check");
    if (argument.count && !argument.is_flag())
        return name.because(FaultKind::count_without_flag, " counts its occurrences but is not a flag");
    if (argument.arity == Arity::repeated) {
        if (argument.is_positional())
            return name.because(FaultKind::repeated_positional, " is repeated but positional");
        if (argument.is_flag())
            return name.because(FaultKind::repeated_flag,
                                " is a repeated flag (a flag counts its occurrences instead)");
    }
    if (argument.delimiter != '\0' && argument.arity != Arity::repeated)
        return name.because(FaultKind::delimiter_without_repetition, " has a delimiter but is not repeated");
    if (argument.global && argument.is_positional())
        return name.because(FaultKind::global_positional, " is global but positional");
    if (!argument.env.empty() && argument.is_flag())
        return name.because(FaultKind::flag_with_environment, " is a flag with an environment variable");
    if (argument.allow_negative_numbers && argument.is_flag())
        return name.because(FaultKind::flag_with_negative_numbers, " is a flag that allows negative numbers");
    if (argument.bare_value) {
        if (argument.is_flag() || argument.is_positional())
            return name.because(FaultKind::bare_value_without_optional_value,
                                " has a bare value but takes no optional value");
        if (argument.arity != Arity::one)
            return name.because(FaultKind::bare_value_not_single, " has a bare value but is not single");
        if (!reads(argument.kind, *argument.bare_value))
            return name.because(FaultKind::bare_value_refused, " has a bare value that its kind refuses");
    }
    if (argument.negatable) {
        if (!argument.is_flag() || argument.long_name.empty() || argument.count)
            return name.because(FaultKind::negatable_not_plain_flag,
                                " is negatable but not a plain flag with a long name");
        for (const Argument& other : command.arguments) {
            if (other.long_name.size() == argument.long_name.size() + 3 && other.long_name.starts_with("no-") &&
                other.long_name.ends_with(argument.long_name)) {
                return name.because(FaultKind::negation_repeats_long_name,
                                    " is negatable and its negation repeats the long name '--", other.long_name, "'");
            }
        }
    }
    if (auto problem = check_rule_ids(command, argument, name, "requires", argument.requires_arguments)) return problem;
    if (auto problem = check_rule_ids(command, argument, name, "conflicts with", argument.conflicts_with))
        return problem;
    if (auto problem = check_rule_ids(command, argument, name, "is required unless", argument.required_unless))
        return problem;
    if (argument.config_file) {
        if (argument.is_positional() || argument.arity != Arity::one ||
            (argument.kind.type != ValueType::path && argument.kind.type != ValueType::text)) {
            return name.because(FaultKind::config_file_not_single_path_option,
                                " names a configuration file but is not a single option of kind path or text");
        }
        for (const Argument& other : command.arguments) {
            if (&other == &argument) break;
            if (other.config_file)
                return name.because(FaultKind::config_file_twice, " names a configuration file, as '", other.id,
                                    "' does");
        }
    }
    if (!argument.required_unless.empty() && argument.required)
        return name.because(FaultKind::required_and_required_unless,
                            " is required and required unless another is given");
    if (!argument.default_if.empty()) {
        if (argument.is_flag())
            return name.because(FaultKind::flag_with_conditional_default, " is a flag with a conditional default");
        for (const DefaultIf& rule : argument.default_if) {
            const std::span<const std::string_view> other(&rule.other, 1);
            if (auto problem = check_rule_ids(command, argument, name, "has a default that depends on", other))
                return problem;
            if (rule.equals && !reads(kind_of(command, rule.other), *rule.equals))
                return name.because(FaultKind::conditional_value_refused,
                                    " has a default that depends on a value that the kind of '", rule.other,
                                    "' refuses");
            if (!reads(argument.kind, rule.value))
                return name.because(FaultKind::conditional_default_refused,
                                    " has a conditional default that its kind refuses");
        }
    }
    return std::nullopt;
}

// Choices are words the kind reads, each given once, none empty, and a
// default is one of them.
constexpr std::optional<DefinitionFault> check_choices(const Argument& argument, const FaultPlace& name) {
    if (argument.choices.empty()) return std::nullopt;
    if (argument.is_flag()) return name.because(FaultKind::flag_with_choices, " is a flag with choices");
    for (std::size_t i = 0; i < argument.choices.size(); ++i) {
        const std::string_view value = argument.choices[i].value;
        if (value.empty()) return name.because(FaultKind::empty_choice, " has an empty choice");
        for (std::size_t j = 0; j < i; ++j) {
            if (argument.choices[j].value == value)
                return name.because(FaultKind::choice_repeated, " has the choice '", value, "' twice");
        }
        if (!reads(argument.kind, value))
            return name.because(FaultKind::choice_refused, " has the choice '", value, "' that its kind refuses");
    }
    if (argument.default_value) {
        bool chosen = false;
        for (const Choice& choice : argument.choices) chosen = chosen || choice.value == *argument.default_value;
        if (!chosen) return name.because(FaultKind::default_not_a_choice, " has a default that is none of its choices");
    }
    return std::nullopt;
}

constexpr std::optional<DefinitionFault> check_arguments(const Command& command, const FaultPlace& where) {
    bool seen_trailing = false;
    bool seen_optional_positional = false;
    for (std::size_t i = 0; i < command.arguments.size(); ++i) {
        const Argument& argument = command.arguments[i];
        const FaultPlace name = where.naming(" argument '", argument.id, "'");
        if (argument.id.empty())
            return where.because(FaultKind::argument_without_id, ": an argument has no identifier");
        for (std::size_t j = 0; j < i; ++j) {
            const Argument& other = command.arguments[j];
            if (other.id == argument.id) return name.because(FaultKind::argument_defined_twice, " is defined twice");
            if (!argument.long_name.empty() && other.long_name == argument.long_name) {
                return name.because(FaultKind::long_name_repeated, " repeats the long name '--", argument.long_name,
                                    "'");
            }
            if (argument.short_name != '\0' && other.short_name == argument.short_name) {
                return name.because(FaultKind::short_name_repeated, " repeats the short name '-",
                                    std::string_view(&argument.short_name, 1), "'");
            }
        }
        if (argument.long_name == help_flag.long_name || argument.short_name == help_flag.short_name)
            return name.because(FaultKind::takes_help_flag, " takes the name of the help flag");
        if (command.version &&
            (argument.long_name == version_flag.long_name || argument.short_name == version_flag.short_name)) {
            return name.because(FaultKind::takes_version_flag, " takes the name of the version flag");
        }
        if (argument.is_positional()) {
            if (argument.is_flag()) return name.because(FaultKind::positional_flag, " is a positional flag");
            if (seen_trailing) return name.because(FaultKind::follows_trailing_list, " follows a trailing list");
            if (argument.required && seen_optional_positional)
                return name.because(FaultKind::required_after_optional, " is required after an optional positional");
            if (!argument.required) seen_optional_positional = true;
            if (argument.arity == Arity::trailing_list) seen_trailing = true;
        } else if (argument.arity == Arity::trailing_list) {
            return name.because(FaultKind::trailing_list_not_positional, " is a trailing list but not positional");
        }
        if (argument.default_value) {
            if (argument.is_flag()) return name.because(FaultKind::flag_with_default, " is a flag with a default");
            if (argument.required)
                return name.because(FaultKind::required_with_default, " is required and has a default");
            if (!reads(argument.kind, *argument.default_value))
                return name.because(FaultKind::default_refused, " has a default that its kind refuses");
        }
        if (auto problem = check_features(command, argument, name)) return problem;
        if (auto problem = check_choices(argument, name)) return problem;
    }
    if (seen_trailing && !command.subcommands.empty())
        return where.because(FaultKind::trailing_list_and_subcommands, " has a trailing list and subcommands");
    for (const ArgumentGroup& group : command.groups) {
        for (const std::string_view member : group.members) {
            bool known = false;
            for (const Argument& argument : command.arguments) known = known || argument.id == member;
            if (!known) {
                return where.naming(" group '", group.id, "'")
                    .because(FaultKind::group_names_unknown_argument, " names the unknown argument '", member, "'");
            }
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
constexpr std::optional<DefinitionFault> check_globals(const Command& command, const FaultPlace& where,
                                                       const Enclosing* above, std::size_t above_levels) {
    for (const Argument& argument : command.arguments) {
        const Enclosing* level = above;
        for (std::size_t left = above_levels; left > 0; --left, level = level->outer) {
            for (const Argument& global : level->command->arguments) {
                if (!global.global) continue;
                const bool same_long = !argument.long_name.empty() && argument.long_name == global.long_name;
                const bool same_short = argument.short_name != '\0' && argument.short_name == global.short_name;
                if (same_long || same_short) {
                    return where.naming(" argument '", argument.id, "'")
                        .because(FaultKind::takes_global_option_name, " takes a name of the global option '", global.id,
                                 "' above");
                }
            }
        }
    }
    return std::nullopt;
}

constexpr std::optional<DefinitionFault> check_command(const Command& command, const FaultPlace& where,
                                                       const Enclosing* above = nullptr, std::size_t above_levels = 0) {
    if (command.name.empty()) return where.because(FaultKind::command_without_name, ": a command has no name");
    if (auto problem = check_arguments(command, where)) return problem;
    if (auto problem = check_globals(command, where, above, above_levels)) return problem;
    for (const Argument& argument : command.arguments) {
        if (argument.config_file && above != nullptr) {
            return where.naming(" argument '", argument.id, "'")
                .because(FaultKind::config_file_below_top, " names a configuration file below the top command");
        }
    }
    const Enclosing here{&command, above};
    for (std::size_t i = 0; i < command.subcommands.size(); ++i) {
        const Command& subcommand = command.subcommands[i];
        const FaultPlace name = where.naming(" ", subcommand.name, "");
        if (answers_to(subcommand, help_subcommand_name))
            return name.because(FaultKind::subcommand_takes_help_name, " takes the name of the help subcommand");
        for (std::size_t j = 0; j < i; ++j) {
            const Command& other = command.subcommands[j];
            bool clash = answers_to(other, subcommand.name);
            for (const std::string_view alias : subcommand.aliases) clash = clash || answers_to(other, alias);
            if (clash)
                return name.because(FaultKind::subcommand_name_repeated, " repeats a name or alias of ", other.name);
        }
        if (auto problem = check_command(subcommand, name, &here, above_levels + 1)) return problem;
    }
    return std::nullopt;
}

}  // namespace detail

constexpr std::optional<DefinitionFault> check_definition(const Command& command) {
    return detail::check_command(command, detail::FaultPlace::top(command.name));
}

// True for a sound constant tree; for an unsound one, compiling fails and
// the compiler names the fault where it instantiates SoundDefinition: its
// kind, then the name of the argument, group or command concerned, a
// character at a time (g++ and clang alike print them so):
//
//   static constexpr cmdline::Command tool{...};
//   static_assert(cmdline::sound_definition<tool>);
//
//   in instantiation of 'cmdline::SoundDefinition<cmdline::FaultKind::long_name_repeated, 'o', 'u', 't'>'
template <FaultKind Kind, char... Subject>
struct SoundDefinition {
    static constexpr bool sound = Kind == FaultKind::none;
    static_assert(sound,
                  "cmdline: the constant definition is unsound: SoundDefinition's arguments are the fault's kind and "
                  "the name of the argument, group or command concerned (check_definition() tells the whole fault "
                  "at run time)");
    static constexpr bool value = true;
};

namespace detail {

// Checked once per tree, however often it is asked about.
template <const Command& Tree>
inline constexpr DefinitionFault fault_of = check_definition(Tree).value_or(DefinitionFault{});

// The subject's characters as arguments of SoundDefinition.
template <const Command& Tree, class Subject = std::make_index_sequence<fault_of<Tree>.subject().size()>>
struct Soundness;
template <const Command& Tree, std::size_t... At>
struct Soundness<Tree, std::index_sequence<At...>>
    : SoundDefinition<fault_of<Tree>.kind(), fault_of<Tree>.subject()[At]...> {};

}  // namespace detail

template <const Command& Tree>
inline constexpr bool sound_definition = detail::Soundness<Tree>::value;

}  // namespace cmdline
