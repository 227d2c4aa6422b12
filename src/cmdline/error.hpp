#pragma once
// Parse failures as values, and a small result type that holds either a value
// or a failure.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace cmdline {

enum class ErrorKind : std::uint8_t {
    help_on_empty,              // nothing was given to a command that answers that with its help
    help_requested,             // -h, --help or the "help" subcommand
    version_requested,          // -V or --version on a command with a version
    unknown_subcommand,         // a word where a subcommand is expected that names none
    unexpected_argument,        // an undefined option, a surplus word or a value a flag cannot take
    missing_required_argument,  // a required argument (or group) was not given
    invalid_value,              // an option without its value, or an empty path
    value_validation,           // a word that the argument's value kind refuses
    invalid_encoding,           // a word that is not UTF-8 where text is expected
    missing_subcommand,         // a command that requires a subcommand got none
    argument_conflict,          // an argument given twice, or two members of an exclusive group
};

// The stable, human-readable name of a kind, such as "help-on-empty".
std::string_view kind_name(ErrorKind kind);

struct ParseError {
    ErrorKind kind;
    // For the help and version kinds, the text to show; otherwise a complete
    // message for a person: "error: ...", the usage line and a hint.
    std::string message;

    // True for help and version requests: the message is an answer, not a
    // fault. A command line with nothing to do (help_on_empty) is a fault
    // whose message happens to be the help: nothing was asked for.
    bool is_request() const {
        return kind == ErrorKind::help_requested || kind == ErrorKind::version_requested;
    }
    bool operator==(const ParseError&) const = default;
};

// Either a value or a ParseError.
template <class T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(ParseError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    ParseError& error() & { return std::get<1>(state_); }
    const ParseError& error() const& { return std::get<1>(state_); }
    ParseError&& error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, ParseError> state_;
};

}  // namespace cmdline
