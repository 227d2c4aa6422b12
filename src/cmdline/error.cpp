#include "cmdline/error.hpp"

#include <optional>

#include "cmdline/internal/builtin.hpp"
#include "utf8/internal/utf8.hpp"

namespace cmdline {
namespace {

// A word as messages show it: between single quotes, shown().
Span quoted(std::string_view word) { return {Role::literal, "'" + shown(word) + "'"}; }

// A name from the definition between single quotes.
Span quoted_name(std::string_view name) { return {Role::literal, "'" + std::string(name) + "'"}; }

Span plain(std::string text) { return {Role::plain, std::move(text)}; }

std::string joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += separator;
        out += name;
    }
    return out;
}

// A line under the first line of a problem or a tip, indented by two.
Line indented(std::vector<Span> spans) { return {.indent = 2, .spans = std::move(spans), .hang = 2}; }

ParseError failure(ErrorKind kind, ErrorDetails details) {
    Document problem = problem_lines(details);
    return ParseError(kind, std::move(problem), std::move(details));
}

}  // namespace

std::string shown(std::string_view word) {
    std::string out;
    vesk::utf8::append_escaped(out, word);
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

ParseError ParseError::answer(ErrorKind kind, Document text) { return ParseError(kind, std::move(text)); }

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

ParseError ParseError::refused_value(std::string_view word, std::string_view argument, std::string_view detail) {
    return failure(ErrorKind::value_validation, {.problem = Problem::refused_value,
                                                 .word = std::string(word),
                                                 .argument = std::string(argument),
                                                 .detail = std::string(detail)});
}

ParseError ParseError::not_a_choice(std::string_view word, std::string_view argument, std::vector<std::string> choices,
                                    std::optional<std::string_view> similar) {
    return failure(ErrorKind::value_validation, {.problem = Problem::not_a_choice,
                                                 .word = std::string(word),
                                                 .argument = std::string(argument),
                                                 .names = std::move(choices),
                                                 .tip = similar ? Tip::similar_choice : Tip::none,
                                                 .suggestion = std::string(similar.value_or(""))});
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

ParseError ParseError::missing_requirement(std::string_view argument, std::string_view required) {
    return failure(ErrorKind::missing_required_argument, {.problem = Problem::missing_requirement,
                                                          .argument = std::string(argument),
                                                          .other_argument = std::string(required)});
}

ParseError ParseError::required_unless(std::string_view argument, std::string_view others) {
    return failure(ErrorKind::missing_required_argument, {.problem = Problem::required_unless,
                                                          .argument = std::string(argument),
                                                          .other_argument = std::string(others)});
}

ParseError ParseError::invalid_environment_value(ErrorKind kind, std::string_view word, std::string_view argument,
                                                 std::string_view variable, std::string_view detail) {
    return failure(kind, {.problem = Problem::refused_environment,
                          .word = std::string(word),
                          .argument = std::string(argument),
                          .detail = std::string(detail),
                          .variable = std::string(variable)});
}

ParseError ParseError::config_file(ErrorKind kind, std::string_view file, std::size_t line, std::string_view sentence) {
    return failure(
        kind,
        {.problem = Problem::config_file, .detail = std::string(sentence), .file = std::string(file), .line = line});
}

ParseError ParseError::unnamed_response_file() {
    return failure(ErrorKind::invalid_value, {.problem = Problem::unnamed_response_file, .word = "@"});
}

ParseError ParseError::unreadable_response_file(std::string_view file, std::string_view reason) {
    return failure(
        ErrorKind::invalid_value,
        {.problem = Problem::unreadable_response_file, .word = std::string(file), .detail = std::string(reason)});
}

ParseError ParseError::custom(ErrorKind kind, std::string_view sentence) {
    return failure(kind, {.problem = Problem::custom, .detail = std::string(sentence)});
}

ParseError& ParseError::complete(Line usage) {
    std::optional<Line> tip = tip_line(details);
    document = failure_document(problem_lines(details), std::move(usage), tip ? Document{std::move(*tip)} : Document{});
    message = plain_text(document);
    return *this;
}

Document problem_lines(const ErrorDetails& details) {
    switch (details.problem) {
        case Problem::answer:
            return {};
        case Problem::unrecognized_subcommand:
            return {{.spans = {plain("unrecognized subcommand "), quoted(details.word)}}};
        case Problem::unexpected_argument:
            return {{.spans = {plain("unexpected argument "), quoted(details.word), plain(" found")}}};
        case Problem::unexpected_value:
            return {{.spans = {plain("unexpected value "), quoted(details.word), plain(" for "),
                               quoted_name(details.argument), plain(" found; no more were expected")}}};
        case Problem::missing_value:
            return {{.spans = {plain("a value is required for "), quoted_name(details.argument),
                               plain(" but none was supplied")}}};
        case Problem::repeated_argument:
            return {{.spans = {plain("the argument "), quoted_name(details.argument),
                               plain(" cannot be used multiple times")}}};
        case Problem::conflicting_arguments:
            return {{.spans = {plain("the argument "), quoted_name(details.argument), plain(" cannot be used with "),
                               quoted_name(details.other_argument)}}};
        case Problem::refused_value:
            return {{.spans = {plain("invalid value "), quoted(details.word), plain(" for "),
                               quoted_name(details.argument), plain(": " + details.detail)}}};
        case Problem::not_a_choice:
            return {{.spans = {plain("invalid value "), quoted(details.word), plain(" for "),
                               quoted_name(details.argument)}},
                    indented({plain("[possible values: " + joined(details.names, ", ") + "]")})};
        case Problem::invalid_encoding:
            return {{.spans = {plain("invalid UTF-8 in the value "), quoted(details.word), plain(" for "),
                               quoted_name(details.argument)}}};
        case Problem::missing_subcommand:
            return {{.spans = {quoted(details.command), plain(" requires a subcommand but one was not provided")}},
                    indented({plain("[subcommands: " + joined(details.names, ", ") + "]")})};
        case Problem::missing_required: {
            Document lines{{.spans = {plain("the following required arguments were not provided:")}}};
            for (const std::vector<std::string>& either : details.missing) {
                lines.push_back(indented({plain(joined(either, "|"))}));
            }
            return lines;
        }
        case Problem::refused_default:
            return {{.spans = {plain("the default "), quoted(details.word), plain(" of "),
                               quoted_name(details.argument), plain(" is not a valid value")}}};
        case Problem::missing_requirement:
            return {{.spans = {plain("the argument "), quoted_name(details.argument), plain(" cannot be used without "),
                               quoted_name(details.other_argument)}}};
        case Problem::required_unless:
            return {{.spans = {plain("the argument "), quoted_name(details.argument), plain(" is required unless "),
                               quoted_name(details.other_argument), plain(" is used")}}};
        case Problem::refused_environment:
            return {{.spans = {plain("invalid value "), quoted(details.word), plain(" in the environment variable "),
                               quoted_name(details.variable), plain(" for "), quoted_name(details.argument),
                               plain(": " + details.detail)}}};
        case Problem::custom:
            return {{.spans = {plain(details.detail)}}};
        case Problem::config_file: {
            Line line{.spans = {plain("the configuration file "), quoted(details.file)}};
            if (details.line != 0) line.spans.push_back(plain(", line " + std::to_string(details.line)));
            line.spans.push_back(plain(": " + details.detail));
            return {line};
        }
        case Problem::unnamed_response_file:
            return {{.spans = {plain("the word "), quoted(details.word), plain(" names no response file")}}};
        case Problem::unreadable_response_file:
            return {{.spans = {plain("cannot read the response file "), quoted(details.word),
                               plain(": " + details.detail)}}};
    }
    return {};
}

std::optional<Line> tip_line(const ErrorDetails& details) {
    switch (details.tip) {
        case Tip::none:
            return std::nullopt;
        case Tip::similar_subcommand:
            return indented({plain("tip: a similar subcommand exists: "), quoted_name(details.suggestion)});
        case Tip::similar_option:
            return indented({plain("tip: a similar argument exists: "), quoted_name("--" + details.suggestion)});
        case Tip::similar_choice:
            return indented({plain("tip: a similar value exists: "), quoted_name(details.suggestion)});
        case Tip::pass_after_escape:
            return indented({plain("tip: to pass "), quoted(details.word), plain(" as a value, use "),
                             quoted("-- " + details.word)});
    }
    return std::nullopt;
}

Document failure_document(Document problem, Line usage, Document tips) {
    constexpr std::string_view error_lead = "error:";
    Document message;
    message.reserve(problem.size() + tips.size() + 7);
    Line first = problem.empty() ? Line{} : std::move(problem.front());
    first.spans.insert(first.spans.begin(), {{Role::error_label, std::string(error_lead)}, plain(" ")});
    first.hang = error_lead.size() + 1;
    message.push_back(std::move(first));
    for (std::size_t at = 1; at < problem.size(); ++at) message.push_back(std::move(problem[at]));
    message.emplace_back();
    if (!tips.empty()) {
        for (Line& tip : tips) message.push_back(std::move(tip));
        message.emplace_back();
    }
    message.push_back(std::move(usage));
    message.emplace_back();
    message.push_back({.spans = {plain("For more information, try "), quoted_name(help_flag.long_form()), plain(".")}});
    message.emplace_back();  // the message ends with a line break
    return message;
}

}  // namespace cmdline
