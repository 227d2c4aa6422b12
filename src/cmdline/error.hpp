#pragma once
// Parse failures as values, and a small result type that holds either a value
// or a failure.
//
// A failure is data: its kind, what went wrong, the offending word, the
// argument concerned and the tip. The named constructors of ParseError build
// it, and error.cpp alone turns it into the words a person reads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cmdline/styled.hpp"

namespace cmdline {

enum class ErrorKind : std::uint8_t {
    help_on_empty,              // nothing was given to a command that answers that with its help
    help_requested,             // -h, --help or the "help" subcommand
    version_requested,          // -V or --version on a command with a version
    unknown_subcommand,         // a word where a subcommand is expected that names none
    unexpected_argument,        // an undefined option, a surplus word or a value a flag cannot take
    missing_required_argument,  // a required argument (or group) was not given
    invalid_value,              // an option without its value (or fewer than it takes), or an empty path
    value_validation,           // a word that the argument's value kind refuses
    invalid_encoding,           // a word that is not UTF-8 where text is expected
    missing_subcommand,         // a command that requires a subcommand got none
    argument_conflict,          // an argument given twice, or two members of an exclusive group
};

// The stable, human-readable name of a kind, such as "help-on-empty".
[[nodiscard]] std::string_view kind_name(ErrorKind kind);

// What went wrong, finer than the kind: each has one wording.
enum class Problem : std::uint8_t {
    answer,                    // help or version: the message is the text to show
    unrecognized_subcommand,   // `word`
    unexpected_argument,       // `word`
    unexpected_value,          // `word` given to the flag `argument`
    missing_value,             // `argument` got no value
    too_few_values,            // an occurrence of `argument` got `given_values` of the `least_values` it takes
    repeated_argument,         // `argument` given twice
    conflicting_arguments,     // `argument` and `other_argument` exclude each other
    refused_value,             // `word` refused for `argument`, because of `detail`
    invalid_encoding,          // `word` for `argument` is not UTF-8
    missing_subcommand,        // `command` needs one of `names`
    missing_required,          // each of `missing` is one argument, or a group's members
    refused_default,           // the default `word` of `argument`
    missing_requirement,       // `argument` was given without `other_argument`, which it requires
    required_unless,           // `argument` is required when none of `other_argument` ("a|b") is given
    refused_environment,       // `word` of the environment `variable` refused for `argument`, because of `detail`
    not_a_choice,              // `word` for `argument` is none of `names`, the choices
    ambiguous_subcommand,      // `word` starts the names of each of `names`, the subcommands it could mean
    unnamed_response_file,     // the word "@" alone where response files are read
    unreadable_response_file,  // the response file `word` cannot be read, because of `detail`
    config_file,               // `detail` is wrong in the configuration file `file`, at `line` if not 0
    config_file_value_count,   // the key `word` of the file `file`, at `line`, gave an occurrence of `argument`
                               // `given_values` values where it takes `least_values` to `most_values`
    custom,                    // the program's own sentence, `detail`
};

// The pointer a failure offers towards a fix.
enum class Tip : std::uint8_t {
    none,
    similar_subcommand,  // `suggestion` is a subcommand's name
    similar_option,      // `suggestion` is an option's long name, without "--"
    pass_after_escape,   // `word` would be a value after "--"
    similar_choice,      // `suggestion` is one of the argument's choices
};

struct ErrorDetails {
    Problem problem = Problem::answer;
    std::string word{};                // the offending word as it was given, raw bytes included (see shown())
    std::string argument{};            // the argument concerned, as messages show it ("--period <PERIOD>")
    std::string other_argument{};      // the second argument of a conflict
    std::string detail{};              // why a value was refused
    std::string command{};             // the command path, program name first
    std::vector<std::string> names{};  // the subcommands on offer
    std::vector<std::vector<std::string>> missing{};  // the required arguments not given
    Tip tip = Tip::none;
    std::string suggestion{};
    std::string variable{};  // the environment variable a refused value came from
    std::string file{};      // the configuration file at fault
    std::size_t line = 0;    // its line, counted from 1; 0 for the whole file
    // How many values an occurrence takes (at most: nothing, any number) and how many it got.
    std::size_t least_values = 0;
    std::optional<std::size_t> most_values{};
    std::size_t given_values = 0;

    bool operator==(const ErrorDetails&) const = default;
};

struct ParseError {
    ErrorKind kind;
    // For the help and version kinds, the text to show. Otherwise what went
    // wrong in a sentence until complete() makes it a whole message for a
    // person: "error: ...", the tips, the usage line and a hint.
    std::string message;
    ErrorDetails details;
    // The message as styled pieces, which a front end shows on a terminal
    // through present(): `message` is its plain text.
    Document document;

    ParseError(ErrorKind kind, std::string message, ErrorDetails details = {})
        : kind(kind),
          message(std::move(message)),
          details(std::move(details)),
          document(plain_document(this->message)) {}
    ParseError(ErrorKind kind, Document document, ErrorDetails details = {})
        : kind(kind), message(plain_text(document)), details(std::move(details)), document(std::move(document)) {}

    // Help, version, or the help given when nothing was.
    [[nodiscard]] static ParseError answer(ErrorKind kind, std::string text);
    [[nodiscard]] static ParseError answer(ErrorKind kind, Document text);
    [[nodiscard]] static ParseError unrecognized_subcommand(std::string_view word,
                                                            std::optional<std::string_view> similar = {});
    // A start of a name shared by several subcommands, `candidates` in the order the command lists them.
    [[nodiscard]] static ParseError ambiguous_subcommand(std::string_view word, std::vector<std::string> candidates);
    // An undefined option, possibly with the long name of a similar one, or a surplus word.
    [[nodiscard]] static ParseError unexpected_argument(std::string_view word,
                                                        std::optional<std::string_view> similar_option = {});
    // A dashed word that names no option but would be taken as a value after "--".
    [[nodiscard]] static ParseError unexpected_option_like_value(std::string_view word);
    [[nodiscard]] static ParseError unexpected_value(std::string_view flag, std::string_view value);
    [[nodiscard]] static ParseError missing_value(std::string_view argument);
    // An occurrence of an argument that takes `least`..=`most` values (`most`
    // nothing: no limit) got `given`, fewer.
    [[nodiscard]] static ParseError too_few_values(std::string_view argument, std::size_t least,
                                                   std::optional<std::size_t> most, std::size_t given);
    [[nodiscard]] static ParseError repeated_argument(std::string_view argument);
    [[nodiscard]] static ParseError conflicting_arguments(std::string_view first, std::string_view second);
    [[nodiscard]] static ParseError refused_value(std::string_view word, std::string_view argument,
                                                  std::string_view detail);
    // A word that is none of an argument's choices, possibly with the most alike of them.
    [[nodiscard]] static ParseError not_a_choice(std::string_view word, std::string_view argument,
                                                 std::vector<std::string> choices,
                                                 std::optional<std::string_view> similar = {});
    [[nodiscard]] static ParseError invalid_encoding(std::string_view word, std::string_view argument);
    [[nodiscard]] static ParseError missing_subcommand(std::string_view command, std::vector<std::string> offered);
    [[nodiscard]] static ParseError missing_required(std::vector<std::vector<std::string>> missing);
    [[nodiscard]] static ParseError refused_default(std::string_view value, std::string_view argument);
    [[nodiscard]] static ParseError missing_requirement(std::string_view argument, std::string_view required);
    // `others` as messages show a group: the names joined by '|'.
    [[nodiscard]] static ParseError required_unless(std::string_view argument, std::string_view others);
    // `kind` is the kind of the refusal: value_validation, or invalid_encoding for text that is not UTF-8.
    [[nodiscard]] static ParseError invalid_environment_value(ErrorKind kind, std::string_view word,
                                                              std::string_view argument, std::string_view variable,
                                                              std::string_view detail);
    // What is wrong (`sentence`, user's words passed through shown()) in the
    // configuration file `file`, at `line` (0: the file as a whole).
    [[nodiscard]] static ParseError config_file(ErrorKind kind, std::string_view file, std::size_t line,
                                                std::string_view sentence);
    // An occurrence that the key `key` of the configuration file `file`, at
    // `line`, gives to `argument`, with `given` values where it takes
    // `least`..=`most` (`most` nothing: no limit).
    [[nodiscard]] static ParseError config_file_value_count(std::string_view file, std::size_t line,
                                                            std::string_view key, std::string_view argument,
                                                            std::size_t least, std::optional<std::size_t> most,
                                                            std::size_t given);
    // "@" alone, or the response file `file` that cannot be read because of `reason`.
    [[nodiscard]] static ParseError unnamed_response_file();
    [[nodiscard]] static ParseError unreadable_response_file(std::string_view file, std::string_view reason);
    // A failure that the program finds itself once the parse is done, told
    // like the parser's: `sentence` is what went wrong, the part of the
    // message after "error: ", shown as it is (pass a user's words through
    // shown()).
    [[nodiscard]] static ParseError custom(ErrorKind kind, std::string_view sentence);

    // Makes the message whole, told against `usage`: the usage line of the
    // command at hand (see usage_line() in help.hpp). Its last line points to
    // the help flag, "--help" or `help_hint` (BuiltinNames::help_hint() of the
    // command), or is left out when `help_hint` is empty.
    ParseError& complete(const Document& usage);
    ParseError& complete(const Document& usage, std::string_view help_hint);

    // True for help and version requests: the message is an answer, not a
    // fault. A command line with nothing to do (help_on_empty) is a fault
    // whose message happens to be the help: nothing was asked for.
    [[nodiscard]] bool is_request() const {
        return kind == ErrorKind::help_requested || kind == ErrorKind::version_requested;
    }
    bool operator==(const ParseError&) const = default;
};

// A word given by the user as messages show it: control characters (C0, DEL,
// C1) escaped as \n, \t, \r, \0 or \u{1b}, so that a word cannot steer the
// terminal or the log that shows the message, and bytes that are not UTF-8 as
// \xHH. Other characters, beyond ASCII too, stay as they are.
[[nodiscard]] std::string shown(std::string_view word);

// What went wrong, in one sentence (more lines for a list): the part of a
// message after "error: ". Quoted words and names are literals.
[[nodiscard]] Document problem_lines(const ErrorDetails& details);

// The tip line, or nothing: a document of one line or none.
[[nodiscard]] Document tip_line(const ErrorDetails& details);

// A complete failure message: "error: " and the problem, an optional block
// of tips, the usage line(s), and a pointer to --help (or to `help_hint`, or
// none when it is empty).
[[nodiscard]] Document failure_document(const Document& problem, const Document& usage, const Document& tips = {});
[[nodiscard]] Document failure_document(const Document& problem, const Document& usage, const Document& tips,
                                        std::string_view help_hint);

// Either a value or a ParseError.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(ParseError error) : state_(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    [[nodiscard]] T& value() & { return std::get<0>(state_); }
    [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    [[nodiscard]] ParseError& error() & { return std::get<1>(state_); }
    [[nodiscard]] const ParseError& error() const& { return std::get<1>(state_); }
    [[nodiscard]] ParseError&& error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, ParseError> state_;
};

}  // namespace cmdline
