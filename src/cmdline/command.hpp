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

#include <array>
#include <concepts>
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

namespace detail {

// The WordCheck of ValueKind::read_as<T>().
template <class T>
std::optional<std::string> check_with_reader(std::string_view word) {
    auto read = Reader<T>::read(word);
    if (read.index() == 1) return std::get<1>(std::move(read));  // by index: T may itself be std::string
    return std::nullopt;
}

}  // namespace detail

// One of the words that an argument with choices accepts, with what it means.
struct Choice {
    std::string_view value;
    std::string_view help{};
};

// A word for one value of an enumeration, and what it means.
template <class E>
struct EnumWord {
    std::string_view word;
    E value;
    std::string_view help{};
};

// The words of an enumeration: specialise it with a table of them,
//
//   template <>
//   struct cmdline::EnumWords<Format> {
//       static constexpr cmdline::EnumWord<Format> words[] = {{"csv", Format::csv, "Comma-separated"},
//                                                             {"json", Format::json}};
//   };
//
// and an argument of the type takes exactly those words: give it
// `.choices = cmdline::enum_choices<Format>` and take its value with
// take_as<Format>(), or declare a record's field of the type, which does both.
template <class E>
struct EnumWords;

namespace detail {

template <class E>
concept HasEnumWords = std::is_enum_v<E> && requires {
    { EnumWords<E>::words[0] } -> std::convertible_to<const EnumWord<E>&>;
};

template <HasEnumWords E>
struct EnumChoices {
    static constexpr auto table = [] {
        std::array<Choice, std::size(EnumWords<E>::words)> choices{};
        for (std::size_t i = 0; i < choices.size(); ++i) {
            choices[i] = {EnumWords<E>::words[i].word, EnumWords<E>::words[i].help};
        }
        return choices;
    }();
};

}  // namespace detail

// The choices of an enumeration's words, in the order of its table.
template <detail::HasEnumWords E>
inline constexpr std::span<const Choice> enum_choices = detail::EnumChoices<E>::table;

// An enumeration with words is read through them.
template <detail::HasEnumWords E>
struct Reader<E> {
    static std::variant<E, std::string> read(std::string_view word) {
        for (const EnumWord<E>& each : EnumWords<E>::words) {
            if (each.word == word) return each.value;
        }
        return std::string("not one of its words");
    }
};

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
    // Read like `path` and then checked against the file system when the word
    // is read: the answer holds for that moment only.
    existing_file,       // a path to something that exists and is not a directory
    existing_directory,  // a path to a directory that exists
    nonexistent_path,    // a path at which nothing exists yet (a dangling symbolic link exists)
    ranged_floating,     // as `floating`, and within [real_minimum, real_maximum]
};

struct ValueKind {
    ValueType type = ValueType::text;
    std::int64_t minimum = 0;  // ranged_signed64 only, inclusive
    std::int64_t maximum = 0;  // ranged_signed64 only, inclusive

    WordCheck check = nullptr;  // custom only
    double real_minimum = 0;    // ranged_floating only, inclusive
    double real_maximum = 0;    // ranged_floating only, inclusive

    static constexpr ValueKind flag() { return {ValueType::flag}; }
    static constexpr ValueKind text() { return {ValueType::text}; }
    static constexpr ValueKind path() { return {ValueType::path}; }
    static constexpr ValueKind unsigned64() { return {ValueType::unsigned64}; }
    static constexpr ValueKind ranged(std::int64_t minimum, std::int64_t maximum) {
        return {ValueType::ranged_signed64, minimum, maximum};
    }
    static constexpr ValueKind signed64() { return {ValueType::signed64}; }
    static constexpr ValueKind floating() { return {ValueType::floating}; }
    static constexpr ValueKind ranged_floating(double minimum, double maximum) {
        return {.type = ValueType::ranged_floating, .real_minimum = minimum, .real_maximum = maximum};
    }
    static constexpr ValueKind existing_file() { return {ValueType::existing_file}; }
    static constexpr ValueKind existing_directory() { return {ValueType::existing_directory}; }
    static constexpr ValueKind nonexistent_path() { return {ValueType::nonexistent_path}; }
    // A user's own type, read through its Reader<T> specialisation.
    template <class T>
    static constexpr ValueKind read_as() {
        return {ValueType::custom, 0, 0, &detail::check_with_reader<T>};
    }
    constexpr bool operator==(const ValueKind&) const = default;
};

enum class Arity : std::uint8_t {
    one,            // given once (its value_count says how many values that takes)
    trailing_list,  // a last positional that takes every remaining word, one or more
    repeated,       // an option given any number of times, every value kept in order
};

// How many values one occurrence of an argument takes: `--size 800 600` is
// exactly two, `--files a b c` at least one. The default, exactly one, is how
// every argument reads unless it says otherwise.
struct ValueCount {
    static constexpr std::uint32_t unbounded = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t minimum = 1;
    std::uint32_t maximum = 1;  // `unbounded`: no limit

    static constexpr ValueCount exactly(std::uint32_t count) { return {count, count}; }
    static constexpr ValueCount at_least(std::uint32_t minimum) { return {minimum, unbounded}; }
    static constexpr ValueCount between(std::uint32_t minimum, std::uint32_t maximum) { return {minimum, maximum}; }

    [[nodiscard]] constexpr bool is_single() const { return minimum == 1 && maximum == 1; }
    [[nodiscard]] constexpr bool is_fixed() const { return minimum == maximum; }
    [[nodiscard]] constexpr bool is_bounded() const { return maximum != unbounded; }
    constexpr bool operator==(const ValueCount&) const = default;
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

    // More names, each off by default. A value given under any of them is
    // reported under `id`, and messages name the argument by its own names.
    std::span<const std::string_view> aliases{};          // long names, accepted but never shown or suggested
    std::span<const std::string_view> visible_aliases{};  // long names that help lists and suggestions offer
    std::string_view short_aliases{};                     // short letters, one a character, accepted only
    std::string_view visible_short_aliases{};             // short letters that help lists
    // A flag that also takes a yes-or-no word, attached to its long name:
    // "--cache=no" sets it to false (see boolean_words in value_reading.hpp).
    bool boolean_value = false;
    // Several values for one occurrence ("--size 800 600", "cp SRC... DEST"),
    // each field off by default. An option takes the words after it up to
    // the next option, "--" or the count's maximum; a positional, the words
    // that the positionals after it leave. The values of each occurrence stay
    // together (MatchedValues::take_occurrences).
    ValueCount value_count{};
    // A name per value, as many as value_count's maximum ("W", "H"); when
    // empty, every value is called value_name.
    std::span<const std::string_view> value_names{};
    // A kind per value, as many as a fixed value_count (a number and a
    // name, say); when empty, `kind` reads every value.
    std::span<const ValueKind> value_kinds{};
    // How help and the manual page present the argument; each off by default.
    std::string_view heading{};  // listed in a section of this name instead of "Arguments" or "Options"
    bool show_range = false;     // help shows the range of a ranged kind: "[range: 1..=4]"
    // Where values come from beyond the command line; off by default.
    // An option of the top command, of kind path or text, that names the
    // configuration file which parse() reads (see file_values.hpp).
    bool config_file = false;

    [[nodiscard]] constexpr bool is_positional() const { return long_name.empty() && short_name == '\0'; }
    [[nodiscard]] constexpr bool is_flag() const { return kind.type == ValueType::flag; }
    // The kind of the value at `place` within one occurrence.
    [[nodiscard]] constexpr const ValueKind& kind_at(std::size_t place) const {
        return value_kinds.empty() ? kind : value_kinds[place];
    }
    // How many words one occurrence takes, a trailing list's included.
    [[nodiscard]] constexpr ValueCount words() const {
        return arity == Arity::trailing_list ? ValueCount::at_least(1) : value_count;
    }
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

    // Names, matching and words kept, each off by default.
    std::span<const std::string_view> visible_aliases{};  // aliases that help lists beside the name
    // The built-in flags and "help" subcommand spelled otherwise or turned
    // off, here and in the commands below that set none of their own.
    std::optional<BuiltinNames> builtins{};
    bool subcommand_prefixes = false;     // an unambiguous start of a subcommand's name or visible alias names it
    bool subcommand_ignore_case = false;  // subcommands' names and aliases match without regard to ASCII case
    // Unknown options and surplus words are kept, in order, as they were
    // written (MatchedValues::unknown()) instead of refused.
    bool keep_unknown = false;
    // "--" ends this command's words: every word after it is kept as it is
    // (MatchedValues::after_escape()), none read as a value.
    bool keep_after_escape = false;

    // How help and the manual page present the command; off by default.
    std::string_view footer{};  // a text that help shows after everything else

    // Where the words are read from, beyond the argument vector; each off by default.
    // A word "@FILE" where an argument of this command begins stands for the
    // file's lines, one argument each (see README, "Response files").
    bool response_files = false;

    // The subcommand whose name or alias (hidden or visible) is `name_or_alias`, exactly.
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
    // The built-in flags and subcommand, as the command spells them
    help_and_version_share_name,
    builtin_takes_global_option_name,
    // An argument's names
    argument_without_id,
    argument_defined_twice,
    long_name_repeated,
    short_name_repeated,
    takes_help_flag,
    takes_version_flag,
    takes_global_option_name,
    // An argument's aliases
    positional_with_aliases,
    empty_alias,
    long_name_with_dashes,
    long_name_twice,
    short_name_twice,
    // Positionals and lists
    positional_flag,
    follows_trailing_list,
    required_after_optional,
    trailing_list_not_positional,
    second_list_of_any_length,
    optional_after_list_of_any_length,
    varying_count_after_list_of_any_length,
    // Several values for one occurrence
    value_count_without_values,
    value_count_out_of_order,
    flag_with_values,
    trailing_list_with_value_count,
    several_values_with_delimiter,
    several_values_with_default,
    several_values_with_environment,
    value_names_without_bound,
    value_names_miscounted,
    empty_value_name,
    value_kinds_without_fixed_count,
    value_kinds_miscounted,
    value_kinds_with_choices,
    flag_among_value_kinds,
    value_kind_without_check,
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
    boolean_value_not_plain_flag,
    // Ranges
    range_out_of_order,
    range_shown_without_range,
    // Rules between arguments and conditional defaults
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

// The built-in spellings in force at `command` below commands where `above`
// are in force: its own, else those. This and the next are the one reading
// of the built-in names for the parser, messages and every generator.
[[nodiscard]] constexpr const BuiltinNames& builtin_names(const Command& command, const BuiltinNames& above) {
    return command.builtins ? *command.builtins : above;
}

// The built-in spellings in force at the last command of `path` (the root first).
[[nodiscard]] constexpr BuiltinNames builtin_names(std::span<const Command* const> path) {
    BuiltinNames names;
    for (const Command* command : path) names = builtin_names(*command, names);
    return names;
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
        case ValueType::existing_file:
        case ValueType::existing_directory:
        case ValueType::nonexistent_path:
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
        case ValueType::ranged_floating:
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

constexpr bool is_file_system_kind(const ValueKind& kind) {
    return kind.type == ValueType::existing_file || kind.type == ValueType::existing_directory ||
           kind.type == ValueType::nonexistent_path;
}

// Whether the kind reads the word, as far as a definition can know: a path
// that must or must not exist is read as a path only, since a check of a
// definition (at compile time, or in a test) is no moment to ask the file
// system; the word is checked against it when it is read.
constexpr bool reads(const ValueKind& kind, std::string_view word) {
    if (std::is_constant_evaluated() || is_file_system_kind(kind)) return reads_in_constant(kind, word);
    return reads_at_run_time(kind, word);
}

// Calls `visit` with each long name of `argument`, its own first, until one
// call returns true; says whether one did.
template <class Visit>
constexpr bool any_long_name(const Argument& argument, Visit visit) {
    if (!argument.long_name.empty() && visit(argument.long_name)) return true;
    for (const std::string_view alias : argument.aliases) {
        if (visit(alias)) return true;
    }
    for (const std::string_view alias : argument.visible_aliases) {
        if (visit(alias)) return true;
    }
    return false;
}

// The same for each short letter.
template <class Visit>
constexpr bool any_short_name(const Argument& argument, Visit visit) {
    if (argument.short_name != '\0' && visit(argument.short_name)) return true;
    for (const char letter : argument.short_aliases) {
        if (visit(letter)) return true;
    }
    for (const char letter : argument.visible_short_aliases) {
        if (visit(letter)) return true;
    }
    return false;
}

// Whether `name` (not empty) or `letter` (not '\0') is one of the argument's names.
constexpr bool has_long_name(const Argument& argument, std::string_view name) {
    return !name.empty() && any_long_name(argument, [name](std::string_view own) { return own == name; });
}
constexpr bool has_short_name(const Argument& argument, char letter) {
    return letter != '\0' && any_short_name(argument, [letter](char own) { return own == letter; });
}

// Whether `name` is "no-" and `positive`.
constexpr bool is_negation_of(std::string_view name, std::string_view positive) {
    return name.size() == positive.size() + 3 && name.starts_with("no-") && name.ends_with(positive);
}

// Subcommand names compared as a command says: byte for byte, or with ASCII
// letters of either case alike.
constexpr bool same_word(std::string_view first, std::string_view second, bool ignore_case) {
    if (first.size() != second.size()) return false;
    if (!ignore_case) return first == second;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (lower(first[i]) != lower(second[i])) return false;
    }
    return true;
}

// The pieces of a word given to an argument with a delimiter, as the parser
// reads every such word (typed, from the environment or a default): split
// on the delimiter, where one delimiter at the end closes the list and adds
// no piece ("1,2," is 1 and 2, as a trailing comma in a braced list is).
// Without a delimiter the word is the one piece. `visit(piece, place)` sees
// each piece in order, `place` counting from 1, and ends the walk by
// returning false; the result is false when it did.
template <class Visit>
constexpr bool for_each_piece(std::string_view word, char delimiter, Visit visit) {
    if (delimiter == '\0') return visit(word, std::size_t{1});
    if (word.ends_with(delimiter)) word.remove_suffix(1);
    for (std::size_t place = 1;; ++place) {
        const std::size_t end = word.find(delimiter);
        if (!visit(word.substr(0, end), place)) return false;
        if (end == std::string_view::npos) return true;
        word.remove_prefix(end + 1);
    }
}

// Whether a default or a conditional default of `argument` reads as the same
// word typed would: each piece by the argument's kind.
constexpr bool reads_as_typed(const Argument& argument, std::string_view word) {
    return for_each_piece(word, argument.delimiter,
                          [&](std::string_view piece, std::size_t) { return reads(argument.kind, piece); });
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
    if (argument.show_range && argument.kind.type != ValueType::ranged_signed64)
        return name.because(FaultKind::range_shown_without_range, " shows a range but its kind has none");
    if (argument.bare_value) {
        if (argument.is_flag() || argument.is_positional())
            return name.because(FaultKind::bare_value_without_optional_value,
                                " has a bare value but takes no optional value");
        if (argument.arity != Arity::one || !argument.value_count.is_single())
            return name.because(FaultKind::bare_value_not_single, " has a bare value but is not single");
        if (!reads(argument.kind, *argument.bare_value))
            return name.because(FaultKind::bare_value_refused, " has a bare value that its kind refuses");
    }
    if (argument.negatable) {
        if (!argument.is_flag() || argument.long_name.empty() || argument.count)
            return name.because(FaultKind::negatable_not_plain_flag,
                                " is negatable but not a plain flag with a long name");
        // Every long name, an alias too, has its negation.
        for (const Argument& other : command.arguments) {
            std::string_view taken{};
            any_long_name(other, [&](std::string_view other_name) {
                const bool negation = any_long_name(
                    argument, [other_name](std::string_view own) { return is_negation_of(other_name, own); });
                if (negation) taken = other_name;
                return negation;
            });
            if (!taken.empty()) {
                return name.because(FaultKind::negation_repeats_long_name,
                                    " is negatable and its negation repeats the long name '--", taken, "'");
            }
        }
    }
    if (argument.boolean_value && (!argument.is_flag() || argument.long_name.empty() || argument.count))
        return name.because(FaultKind::boolean_value_not_plain_flag,
                            " takes a boolean value but is not a plain flag with a long name");
    const bool ranged =
        argument.kind.type == ValueType::ranged_signed64 || argument.kind.type == ValueType::ranged_floating;
    // Written so that a bound that is not a number (NaN) fails too.
    const bool in_order = argument.kind.type == ValueType::ranged_signed64
                              ? argument.kind.minimum <= argument.kind.maximum
                              : argument.kind.real_minimum <= argument.kind.real_maximum;
    if (ranged && !in_order)
        return name.because(FaultKind::range_out_of_order, " has a range whose bounds are not in order");
    if (auto problem = check_rule_ids(command, argument, name, "requires", argument.requires_arguments)) return problem;
    if (auto problem = check_rule_ids(command, argument, name, "conflicts with", argument.conflicts_with))
        return problem;
    if (auto problem = check_rule_ids(command, argument, name, "is required unless", argument.required_unless))
        return problem;
    if (argument.config_file) {
        if (argument.is_positional() || argument.arity != Arity::one || !argument.value_count.is_single() ||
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
            if (!reads_as_typed(argument, rule.value))
                return name.because(FaultKind::conditional_default_refused,
                                    " has a conditional default that its kind refuses");
        }
    }
    return std::nullopt;
}

// Several values for one occurrence: a count that can be met, names and
// kinds for as many values as it takes, and none of the features that give
// one word to an argument (a default, an environment value, a delimiter),
// which could not say where its values part.
constexpr std::optional<DefinitionFault> check_value_count(const Argument& argument, const FaultPlace& name) {
    const ValueCount count = argument.value_count;
    if (count.is_single() && argument.value_names.empty() && argument.value_kinds.empty()) return std::nullopt;
    if (count.minimum == 0)
        return name.because(FaultKind::value_count_without_values,
                            " may take no values (a count of values starts at 1)");
    if (count.minimum > count.maximum)
        return name.because(FaultKind::value_count_out_of_order, " takes at least more values than at most");
    if (!count.is_single()) {
        if (argument.is_flag()) return name.because(FaultKind::flag_with_values, " is a flag that takes values");
        if (argument.arity == Arity::trailing_list)
            return name.because(FaultKind::trailing_list_with_value_count,
                                " is a trailing list with a count of values");
        if (argument.delimiter != '\0')
            return name.because(FaultKind::several_values_with_delimiter,
                                " has a delimiter and takes several values at once");
        if (argument.default_value || !argument.default_if.empty())
            return name.because(FaultKind::several_values_with_default,
                                " takes several values at once and has a default");
        if (!argument.env.empty())
            return name.because(FaultKind::several_values_with_environment,
                                " takes several values at once and has an environment variable");
    }
    if (!argument.value_names.empty()) {
        if (!count.is_bounded())
            return name.because(FaultKind::value_names_without_bound,
                                " has value names but takes any number of values");
        if (argument.value_names.size() != count.maximum)
            return name.because(FaultKind::value_names_miscounted,
                                " has another number of value names than it takes values");
        for (const std::string_view value_name : argument.value_names) {
            if (value_name.empty()) return name.because(FaultKind::empty_value_name, " has an empty value name");
        }
    }
    if (!argument.value_kinds.empty()) {
        if (!count.is_fixed())
            return name.because(FaultKind::value_kinds_without_fixed_count,
                                " has kinds per value but no fixed count of values");
        if (argument.value_kinds.size() != count.maximum)
            return name.because(FaultKind::value_kinds_miscounted,
                                " has another number of kinds per value than it takes values");
        if (!argument.choices.empty())
            return name.because(FaultKind::value_kinds_with_choices, " has choices and kinds per value");
        for (const ValueKind& kind : argument.value_kinds) {
            if (kind.type == ValueType::flag)
                return name.because(FaultKind::flag_among_value_kinds, " has a flag among its kinds per value");
            // A function's address is no constant to a sanitizer build: checked at run time.
            if (!std::is_constant_evaluated() && kind.type == ValueType::custom && kind.check == nullptr)
                return name.because(FaultKind::value_kind_without_check, " has a custom kind without a check");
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
        const bool chosen =
            for_each_piece(*argument.default_value, argument.delimiter, [&](std::string_view piece, std::size_t) {
                for (const Choice& choice : argument.choices) {
                    if (choice.value == piece) return true;
                }
                return false;
            });
        if (!chosen) return name.because(FaultKind::default_not_a_choice, " has a default that is none of its choices");
    }
    return std::nullopt;
}

// The first long name of `argument` that `other` has too, or an empty view;
// the first short letter they share, or '\0'.
constexpr std::string_view shared_long_name(const Argument& argument, const Argument& other) {
    std::string_view shared{};
    any_long_name(argument, [&](std::string_view own) {
        if (has_long_name(other, own)) shared = own;
        return !shared.empty();
    });
    return shared;
}
constexpr char shared_short_name(const Argument& argument, const Argument& other) {
    char shared = '\0';
    any_short_name(argument, [&](char own) {
        if (has_short_name(other, own)) shared = own;
        return shared != '\0';
    });
    return shared;
}

// Whether an argument has a name of the flag.
constexpr bool takes_a_name_of(const Argument& argument, const FlagNames& flag) {
    return has_long_name(argument, flag.long_name) || has_short_name(argument, flag.short_name);
}

// The names of the argument at `index`: aliases only beside a name of its
// own, none given twice, none taken by an earlier argument or a built-in flag.
constexpr std::optional<DefinitionFault> check_names(const Command& command, std::size_t index, const FaultPlace& name,
                                                     const BuiltinNames& builtins) {
    const Argument& argument = command.arguments[index];
    const bool has_aliases = !argument.aliases.empty() || !argument.visible_aliases.empty() ||
                             !argument.short_aliases.empty() || !argument.visible_short_aliases.empty();
    if (has_aliases && argument.is_positional())
        return name.because(FaultKind::positional_with_aliases, " has aliases but is positional");
    std::optional<DefinitionFault> problem;
    any_long_name(argument, [&](std::string_view own) {
        std::size_t times = 0;
        any_long_name(argument, [&](std::string_view again) { return (times += again == own ? 1 : 0) > 1; });
        if (own.empty()) {
            problem = name.because(FaultKind::empty_alias, " has an empty alias");
        } else if (own.starts_with('-')) {
            problem = name.because(FaultKind::long_name_with_dashes, " has the long name '", own,
                                   "', which is written without its dashes");
        } else if (times > 1) {
            problem = name.because(FaultKind::long_name_twice, " has the long name '--", own, "' twice");
        }
        return problem.has_value();
    });
    if (problem) return problem;
    any_short_name(argument, [&](char own) {
        std::size_t times = 0;
        any_short_name(argument, [&](char again) { return (times += again == own ? 1 : 0) > 1; });
        if (times > 1)
            problem = name.because(FaultKind::short_name_twice, " has the short name '-", std::string_view(&own, 1),
                                   "' twice");
        return problem.has_value();
    });
    if (problem) return problem;
    for (std::size_t j = 0; j < index; ++j) {
        const Argument& other = command.arguments[j];
        if (other.id == argument.id) return name.because(FaultKind::argument_defined_twice, " is defined twice");
        if (const std::string_view shared = shared_long_name(argument, other); !shared.empty())
            return name.because(FaultKind::long_name_repeated, " repeats the long name '--", shared, "'");
        if (const char shared = shared_short_name(argument, other); shared != '\0')
            return name.because(FaultKind::short_name_repeated, " repeats the short name '-",
                                std::string_view(&shared, 1), "'");
    }
    if (takes_a_name_of(argument, builtins.help))
        return name.because(FaultKind::takes_help_flag, " takes the name of the help flag");
    if (command.version && takes_a_name_of(argument, builtins.version))
        return name.because(FaultKind::takes_version_flag, " takes the name of the version flag");
    return std::nullopt;
}

constexpr std::optional<DefinitionFault> check_arguments(const Command& command, const FaultPlace& where,
                                                         const BuiltinNames& builtins) {
    bool seen_trailing = false;
    bool seen_optional_single = false;  // an optional positional of one value
    bool seen_any_length = false;       // a positional of no greatest count of words
    for (std::size_t i = 0; i < command.arguments.size(); ++i) {
        const Argument& argument = command.arguments[i];
        const FaultPlace name = where.naming(" argument '", argument.id, "'");
        if (argument.id.empty())
            return where.because(FaultKind::argument_without_id, ": an argument has no identifier");
        if (auto problem = check_names(command, i, name, builtins)) return problem;
        if (auto problem = check_value_count(argument, name)) return problem;
        if (argument.is_positional()) {
            // The positionals after a list take the last words, so what each
            // takes must follow from the number of words alone.
            if (argument.is_flag()) return name.because(FaultKind::positional_flag, " is a positional flag");
            if (seen_trailing) return name.because(FaultKind::follows_trailing_list, " follows a trailing list");
            const ValueCount words = argument.words();
            if (seen_any_length) {
                if (!words.is_bounded())
                    return name.because(FaultKind::second_list_of_any_length,
                                        " is a second list of any length among the positionals");
                if (!argument.required)
                    return name.because(FaultKind::optional_after_list_of_any_length,
                                        " is optional after a list of any length");
                if (!words.is_fixed())
                    return name.because(FaultKind::varying_count_after_list_of_any_length,
                                        " takes a varying count of values after a list of any length");
            }
            if (argument.required && seen_optional_single)
                return name.because(FaultKind::required_after_optional, " is required after an optional positional");
            if (!argument.required && words.is_single()) seen_optional_single = true;
            if (argument.arity == Arity::trailing_list) seen_trailing = true;
            if (!words.is_bounded()) seen_any_length = true;
        } else if (argument.arity == Arity::trailing_list) {
            return name.because(FaultKind::trailing_list_not_positional, " is a trailing list but not positional");
        }
        if (argument.default_value) {
            if (argument.is_flag()) return name.because(FaultKind::flag_with_default, " is a flag with a default");
            if (argument.required)
                return name.because(FaultKind::required_with_default, " is required and has a default");
            if (!reads_as_typed(argument, *argument.default_value))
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

// Calls `visit` with the command's name, then each alias, until one call
// returns true; says whether one did.
template <class Visit>
constexpr bool any_command_name(const Command& command, Visit visit) {
    if (visit(command.name)) return true;
    for (const std::string_view alias : command.aliases) {
        if (visit(alias)) return true;
    }
    for (const std::string_view alias : command.visible_aliases) {
        if (visit(alias)) return true;
    }
    return false;
}

constexpr bool answers_to(const Command& command, std::string_view word, bool ignore_case = false) {
    return any_command_name(command, [&](std::string_view name) { return same_word(name, word, ignore_case); });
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
// argument here may take one of their names, and neither may the built-in
// flags here, which may be spelled otherwise than above.
constexpr std::optional<DefinitionFault> check_globals(const Command& command, const FaultPlace& where,
                                                       const BuiltinNames& builtins, const Enclosing* above,
                                                       std::size_t above_levels) {
    const Enclosing* level = above;
    for (std::size_t left = above_levels; left > 0; --left, level = level->outer) {
        for (const Argument& global : level->command->arguments) {
            if (!global.global) continue;
            for (const Argument& argument : command.arguments) {
                if (!shared_long_name(argument, global).empty() || shared_short_name(argument, global) != '\0') {
                    return where.naming(" argument '", argument.id, "'")
                        .because(FaultKind::takes_global_option_name, " takes a name of the global option '", global.id,
                                 "' above");
                }
            }
            if (takes_a_name_of(global, builtins.help) ||
                (command.version && takes_a_name_of(global, builtins.version))) {
                return where.because(FaultKind::builtin_takes_global_option_name,
                                     ": a built-in flag takes a name of the global option '", global.id, "' above");
            }
        }
    }
    return std::nullopt;
}

// The built-in members of a command: the help and version flags apart, and
// no subcommand answering to the "help" subcommand's name.
constexpr std::optional<DefinitionFault> check_builtins(const Command& command, const FaultPlace& where,
                                                        const BuiltinNames& builtins) {
    if (command.version) {
        const FlagNames& help = builtins.help;
        const FlagNames& version = builtins.version;
        if ((!help.long_name.empty() && help.long_name == version.long_name) ||
            (help.short_name != '\0' && help.short_name == version.short_name))
            return where.because(FaultKind::help_and_version_share_name,
                                 ": the help flag and the version flag share a name");
    }
    if (builtins.help_subcommand.empty()) return std::nullopt;
    for (const Command& subcommand : command.subcommands) {
        if (answers_to(subcommand, builtins.help_subcommand, command.subcommand_ignore_case)) {
            return where.naming(" ", subcommand.name, "")
                .because(FaultKind::subcommand_takes_help_name, " takes the name of the help subcommand");
        }
    }
    return std::nullopt;
}

constexpr std::optional<DefinitionFault> check_command(const Command& command, const FaultPlace& where,
                                                       const BuiltinNames& above_builtins,
                                                       const Enclosing* above = nullptr, std::size_t above_levels = 0) {
    if (command.name.empty()) return where.because(FaultKind::command_without_name, ": a command has no name");
    const BuiltinNames builtins = builtin_names(command, above_builtins);
    if (auto problem = check_arguments(command, where, builtins)) return problem;
    if (auto problem = check_globals(command, where, builtins, above, above_levels)) return problem;
    if (auto problem = check_builtins(command, where, builtins)) return problem;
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
        for (std::size_t j = 0; j < i; ++j) {
            const Command& other = command.subcommands[j];
            const bool clash = any_command_name(subcommand, [&](std::string_view word) {
                return answers_to(other, word, command.subcommand_ignore_case);
            });
            if (clash)
                return name.because(FaultKind::subcommand_name_repeated, " repeats a name or alias of ", other.name);
        }
        if (auto problem = check_command(subcommand, name, builtins, &here, above_levels + 1)) return problem;
    }
    return std::nullopt;
}

}  // namespace detail

constexpr std::optional<DefinitionFault> check_definition(const Command& command) {
    return detail::check_command(command, detail::FaultPlace::top(command.name), BuiltinNames{});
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
