#include "cmdline/error.hpp"

#include <algorithm>
#include <cstdint>

#include "utf8/utf8.hpp"

namespace cmdline {
namespace {

// Lower-case hex without leading zeros.
void append_hex(std::string& out, std::uint32_t number) {
    constexpr char digits[] = "0123456789abcdef";
    char buffer[8];
    int length = 0;
    do {
        buffer[length++] = digits[number & 0xF];
        number >>= 4;
    } while (number != 0);
    while (length > 0) out += buffer[--length];
}

bool is_control(char32_t code_point) { return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F); }

// A word as messages show it: between single quotes, shown().
std::string quoted(std::string_view word) {
    std::string out = "'";
    out += shown(word);
    out += '\'';
    return out;
}

std::string joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += separator;
        out += name;
    }
    return out;
}

ParseError failure(ErrorKind kind, ErrorDetails details) {
    std::string problem = describe(details);
    return ParseError(kind, std::move(problem), std::move(details));
}

}  // namespace

std::string shown(std::string_view word) {
    // Most words are printable ASCII, which is shown as it is.
    if (std::ranges::all_of(word, [](char byte) { return byte >= 0x20 && byte < 0x7F; })) return std::string(word);
    std::string out;
    out.reserve(word.size() + 8);
    utf8::for_each_step(word, [&out](const utf8::Step& step, std::string_view sequence) {
        if (!step.well_formed) {
            utf8::append_hex_escaped(out, sequence);
        } else if (!is_control(step.code_point)) {
            out += sequence;
        } else if (step.code_point == '\t') {
            out += "\\t";
        } else if (step.code_point == '\r') {
            out += "\\r";
        } else if (step.code_point == '\n') {
            out += "\\n";
        } else if (step.code_point == '\0') {
            out += "\\0";
        } else {
            out += "\\u{";
            append_hex(out, static_cast<std::uint32_t>(step.code_point));
            out += '}';
        }
    });
    return out;
}

std::string_view kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::help_on_empty:
            return "help-on-empty";
        case ErrorKind::help_requested:
            return "help-requested";
        case ErrorKind::version_requested:
            return "version-requested";
        case ErrorKind::unknown_subcommand:
            return "unknown-subcommand";
        case ErrorKind::unexpected_argument:
            return "unexpected-argument";
        case ErrorKind::missing_required_argument:
            return "missing-required-argument";
        case ErrorKind::invalid_value:
            return "invalid-value";
        case ErrorKind::value_validation:
            return "value-validation";
        case ErrorKind::invalid_encoding:
            return "invalid-encoding";
        case ErrorKind::missing_subcommand:
            return "missing-subcommand";
        case ErrorKind::argument_conflict:
            return "argument-conflict";
    }
    return "unknown";
}

ParseError ParseError::answer(ErrorKind kind, std::string text) { return ParseError(kind, std::move(text)); }

ParseError ParseError::unrecognized_subcommand(std::string_view word, std::optional<std::string_view> similar) {
    return failure(ErrorKind::unknown_subcommand, {.problem = Problem::unrecognized_subcommand,
                                                   .word = std::string(word),
                                                   .tip = similar ? Tip::similar_subcommand : Tip::none,
                                                   .suggestion = std::string(similar.value_or(""))});
}

ParseError ParseError::unexpected_argument(std::string_view word, std::optional<std::string_view> similar_option) {
    return failure(ErrorKind::unexpected_argument, {.problem = Problem::unexpected_argument,
                                                    .word = std::string(word),
                                                    .tip = similar_option ? Tip::similar_option : Tip::none,
                                                    .suggestion = std::string(similar_option.value_or(""))});
}

ParseError ParseError::unexpected_option_like_value(std::string_view word) {
    return failure(ErrorKind::unexpected_argument,
                   {.problem = Problem::unexpected_argument, .word = std::string(word), .tip = Tip::pass_after_escape});
}

ParseError ParseError::unexpected_value(std::string_view flag, std::string_view value) {
    return failure(ErrorKind::unexpected_argument,
                   {.problem = Problem::unexpected_value, .word = std::string(value), .argument = std::string(flag)});
}

ParseError ParseError::missing_value(std::string_view argument) {
    return failure(ErrorKind::invalid_value, {.problem = Problem::missing_value, .argument = std::string(argument)});
}

ParseError ParseError::repeated_argument(std::string_view argument) {
    return failure(ErrorKind::argument_conflict,
                   {.problem = Problem::repeated_argument, .argument = std::string(argument)});
}

ParseError ParseError::conflicting_arguments(std::string_view first, std::string_view second) {
    return failure(ErrorKind::argument_conflict, {.problem = Problem::conflicting_arguments,
                                                  .argument = std::string(first),
                                                  .other_argument = std::string(second)});
}

ParseError ParseError::invalid_value(std::string_view word, std::string_view argument, std::string_view detail) {
    return failure(ErrorKind::value_validation, {.problem = Problem::invalid_value,
                                                 .word = std::string(word),
                                                 .argument = std::string(argument),
                                                 .detail = std::string(detail)});
}

ParseError ParseError::invalid_encoding(std::string_view word, std::string_view argument) {
    return failure(
        ErrorKind::invalid_encoding,
        {.problem = Problem::invalid_encoding, .word = std::string(word), .argument = std::string(argument)});
}

ParseError ParseError::missing_subcommand(std::string_view command, std::vector<std::string> offered) {
    return failure(
        ErrorKind::missing_subcommand,
        {.problem = Problem::missing_subcommand, .command = std::string(command), .names = std::move(offered)});
}

ParseError ParseError::missing_required(std::vector<std::vector<std::string>> missing) {
    return failure(ErrorKind::missing_required_argument,
                   {.problem = Problem::missing_required, .missing = std::move(missing)});
}

ParseError ParseError::refused_default(std::string_view value, std::string_view argument) {
    return failure(
        ErrorKind::value_validation,
        {.problem = Problem::refused_default, .word = std::string(value), .argument = std::string(argument)});
}

ParseError ParseError::missing_field(std::string_view field) {
    return failure(ErrorKind::missing_required_argument,
                   {.problem = Problem::missing_field, .argument = std::string(field)});
}

ParseError ParseError::no_subcommand_chosen() {
    return failure(ErrorKind::missing_subcommand, {.problem = Problem::no_subcommand_chosen});
}

ParseError ParseError::unknown_record(std::string_view name) {
    return failure(ErrorKind::unknown_subcommand, {.problem = Problem::unknown_record, .word = std::string(name)});
}

ParseError& ParseError::complete(std::string_view usage) {
    message = format_failure(describe(details), usage, tip_of(details));
    return *this;
}

std::string describe(const ErrorDetails& details) {
    switch (details.problem) {
        case Problem::answer:
            return {};
        case Problem::unrecognized_subcommand:
            return "unrecognized subcommand " + quoted(details.word);
        case Problem::unexpected_argument:
            return "unexpected argument " + quoted(details.word) + " found";
        case Problem::unexpected_value:
            return "unexpected value " + quoted(details.word) + " for '" + details.argument +
                   "' found; no more were expected";
        case Problem::missing_value:
            return "a value is required for '" + details.argument + "' but none was supplied";
        case Problem::repeated_argument:
            return "the argument '" + details.argument + "' cannot be used multiple times";
        case Problem::conflicting_arguments:
            return "the argument '" + details.argument + "' cannot be used with '" + details.other_argument + "'";
        case Problem::invalid_value:
            return "invalid value " + quoted(details.word) + " for '" + details.argument + "': " + details.detail;
        case Problem::invalid_encoding:
            return "invalid UTF-8 in the value " + quoted(details.word) + " for '" + details.argument + "'";
        case Problem::missing_subcommand:
            return "'" + shown(details.command) +
                   "' requires a subcommand but one was not provided\n  [subcommands: " + joined(details.names, ", ") +
                   "]";
        case Problem::missing_required: {
            std::string text = "the following required arguments were not provided:";
            for (const std::vector<std::string>& either : details.missing) text += "\n  " + joined(either, "|");
            return text;
        }
        case Problem::refused_default:
            return "the default " + quoted(details.word) + " of '" + details.argument + "' is not a valid value";
        case Problem::missing_field:
            return "the following required argument was not provided: " + details.argument;
        case Problem::no_subcommand_chosen:
            return "a subcommand is required but one was not provided";
        case Problem::unknown_record:
            return "the subcommand " + quoted(details.word) + " wasn't recognized";
    }
    return {};
}

std::string tip_of(const ErrorDetails& details) {
    switch (details.tip) {
        case Tip::none:
            return {};
        case Tip::similar_subcommand:
            return "  tip: a similar subcommand exists: '" + details.suggestion + "'";
        case Tip::similar_option:
            return "  tip: a similar argument exists: '--" + details.suggestion + "'";
        case Tip::pass_after_escape:
            return "  tip: to pass " + quoted(details.word) + " as a value, use '-- " + shown(details.word) + "'";
    }
    return {};
}

std::string format_failure(std::string_view problem, std::string_view usage, std::string_view tips) {
    std::string message = "error: ";
    message += problem;
    message += "\n\n";
    if (!tips.empty()) {
        message += tips;
        message += "\n\n";
    }
    message += usage;
    message += "\n\nFor more information, try '--help'.\n";
    return message;
}

}  // namespace cmdline
