#include "cmdline/error.hpp"

#include <cstddef>
#include <optional>
#include <string>

#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/failure.hpp"
#include "utf8/internal/utf8.hpp"

namespace cmdline {
namespace {

// A word as messages show it: between single quotes, shown(). Each quoted
// piece is made in one allocation: a failure is told for every refused
// command line.
Span quoted(std::string_view word) {
    std::string text;
    text.reserve(word.size() + 2);
    text += '\'';
    vesk::utf8::append_escaped(text, word);
    text += '\'';
    return {Role::literal, std::move(text)};
}

// A name from the definition between single quotes.
Span quoted_name(std::string_view name) {
    std::string text;
    text.reserve(name.size() + 2);
    text += '\'';
    text += name;
    text += '\'';
    return {Role::literal, std::move(text)};
}

Span plain(std::string text) { return {Role::plain, std::move(text)}; }

std::string joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += separator;
        out += name;
    }
    return out;
}

// "2 values", "at least 1 value", "2 to 3 values": how many an occurrence takes.
std::string value_count_text(const ErrorDetails& details) {
    const std::size_t least = details.least_values;
    std::string text;
    if (!details.most_values) {
        text = "at least " + std::to_string(least);
    } else if (*details.most_values != least) {
        text = std::to_string(least) + " to " + std::to_string(*details.most_values);
    } else {
        text = std::to_string(least);
    }
    const std::size_t last = details.most_values.value_or(least);
    return text + (last == 1 ? " value" : " values");
}

// "none was supplied", "1 was supplied", "2 were supplied".
std::string given_text(const ErrorDetails& details) {
    if (details.given_values == 0) return "none was supplied";
    return std::to_string(details.given_values) + (details.given_values == 1 ? " was supplied" : " were supplied");
}

// Where in a configuration file a problem is: ", line 3: ", or ": " for the whole file.
std::string file_place(const ErrorDetails& details) {
    return details.line != 0 ? ", line " + std::to_string(details.line) + ": " : ": ";
}

// The pieces that the first line of a problem takes in front: "error:" and a space.
constexpr std::size_t lead_pieces = 2;

// A line of pieces, each moved in: a list in braces would copy every piece,
// and a failure is told for every refused command line. It has room for the
// lead, so that a first line takes it without being moved.
template <class... Pieces>
Line line_of(Pieces... pieces) {
    Line made;
    made.spans.reserve(sizeof...(pieces) + lead_pieces);
    (made.spans.push_back(std::move(pieces)), ...);
    return made;
}

// A line under the first line of a problem or a tip, indented by two.
template <class... Pieces>
Line indented(Pieces... pieces) {
    Line made = line_of(std::move(pieces)...);
    made.indent = made.hang = 2;
    return made;
}

template <class... Lines>
Document document_of(Lines... lines) {
    Document made;
    made.reserve(sizeof...(lines));
    (made.push_back(std::move(lines)), ...);
    return made;
}

// The whole message of `error`, from its problem as told.
void make_whole(ParseError& error, Document problem, Line usage, std::string_view help_hint) {
    std::optional<Line> tip = tip_line(error.details);
    error.document = failure_document(std::move(problem), std::move(usage),
                                      tip ? document_of(std::move(*tip)) : Document{}, help_hint);
    error.message = plain_text(error.document);
}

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

ParseError ParseError::ambiguous_subcommand(std::string_view word, std::vector<std::string> candidates) {
    return failure(
        ErrorKind::unknown_subcommand,
        {.problem = Problem::ambiguous_subcommand, .word = std::string(word), .names = std::move(candidates)});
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

ParseError ParseError::too_few_values(std::string_view argument, std::size_t least, std::optional<std::size_t> most,
                                      std::size_t given) {
    return failure(ErrorKind::invalid_value, {.problem = Problem::too_few_values,
                                              .argument = std::string(argument),
                                              .least_values = least,
                                              .most_values = most,
                                              .given_values = given});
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

ParseError ParseError::config_file_value_count(std::string_view file, std::size_t line, std::string_view key,
                                               std::string_view argument, std::size_t least,
                                               std::optional<std::size_t> most, std::size_t given) {
    return failure(ErrorKind::invalid_value, {.problem = Problem::config_file_value_count,
                                              .word = std::string(key),
                                              .argument = std::string(argument),
                                              .file = std::string(file),
                                              .line = line,
                                              .least_values = least,
                                              .most_values = most,
                                              .given_values = given});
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

ParseError& ParseError::complete(Line usage) { return complete(std::move(usage), help_flag.long_form()); }

ParseError& ParseError::complete(Line usage, std::string_view help_hint) {
    make_whole(*this, problem_lines(details), std::move(usage), help_hint);
    return *this;
}

void detail::complete_made(ParseError& error, Line usage, std::string_view help_hint) {
    make_whole(error, std::move(error.document), std::move(usage), help_hint);
}

Document problem_lines(const ErrorDetails& details) {
    switch (details.problem) {
        case Problem::answer:
            return {};
        case Problem::unrecognized_subcommand:
            return document_of(line_of(plain("unrecognized subcommand "), quoted(details.word)));
        case Problem::unexpected_argument:
            return document_of(line_of(plain("unexpected argument "), quoted(details.word), plain(" found")));
        case Problem::unexpected_value:
            return document_of(line_of(plain("unexpected value "), quoted(details.word), plain(" for "),
                                       quoted_name(details.argument), plain(" found; no more were expected")));
        case Problem::missing_value:
            return document_of(line_of(plain("a value is required for "), quoted_name(details.argument),
                                       plain(" but none was supplied")));
        case Problem::too_few_values:
            return document_of(line_of(plain("the argument "), quoted_name(details.argument),
                                       plain(" takes " + value_count_text(details) + " but " + given_text(details))));
        case Problem::repeated_argument:
            return document_of(line_of(plain("the argument "), quoted_name(details.argument),
                                       plain(" cannot be used multiple times")));
        case Problem::conflicting_arguments:
            return document_of(line_of(plain("the argument "), quoted_name(details.argument),
                                       plain(" cannot be used with "), quoted_name(details.other_argument)));
        case Problem::refused_value:
            return document_of(line_of(plain("invalid value "), quoted(details.word), plain(" for "),
                                       quoted_name(details.argument), plain(": " + details.detail)));
        case Problem::ambiguous_subcommand:
            return document_of(line_of(plain("ambiguous subcommand "), quoted(details.word)),
                               indented(plain("[matching subcommands: " + joined(details.names, ", ") + "]")));
        case Problem::not_a_choice:
            return document_of(
                line_of(plain("invalid value "), quoted(details.word), plain(" for "), quoted_name(details.argument)),
                indented(plain("[possible values: " + joined(details.names, ", ") + "]")));
        case Problem::invalid_encoding:
            return document_of(line_of(plain("invalid UTF-8 in the value "), quoted(details.word), plain(" for "),
                                       quoted_name(details.argument)));
        case Problem::missing_subcommand:
            return document_of(
                line_of(quoted(details.command), plain(" requires a subcommand but one was not provided")),
                indented(plain("[subcommands: " + joined(details.names, ", ") + "]")));
        case Problem::missing_required: {
            Document lines = document_of(line_of(plain("the following required arguments were not provided:")));
            for (const std::vector<std::string>& either : details.missing) {
                lines.push_back(indented(plain(joined(either, "|"))));
            }
            return lines;
        }
        case Problem::refused_default:
            return document_of(line_of(plain("the default "), quoted(details.word), plain(" of "),
                                       quoted_name(details.argument), plain(" is not a valid value")));
        case Problem::missing_requirement:
            return document_of(line_of(plain("the argument "), quoted_name(details.argument),
                                       plain(" cannot be used without "), quoted_name(details.other_argument)));
        case Problem::required_unless:
            return document_of(line_of(plain("the argument "), quoted_name(details.argument),
                                       plain(" is required unless "), quoted_name(details.other_argument),
                                       plain(" is used")));
        case Problem::refused_environment:
            return document_of(line_of(plain("invalid value "), quoted(details.word),
                                       plain(" in the environment variable "), quoted_name(details.variable),
                                       plain(" for "), quoted_name(details.argument), plain(": " + details.detail)));
        case Problem::custom:
            return document_of(line_of(plain(details.detail)));
        case Problem::config_file:
            return document_of(line_of(plain("the configuration file "), quoted(details.file),
                                       plain(file_place(details) + details.detail)));
        case Problem::config_file_value_count:
            return document_of(line_of(plain("the configuration file "), quoted(details.file),
                                       plain(file_place(details) + "the key "), quoted(details.word), plain(" ("),
                                       quoted_name(details.argument),
                                       plain(") takes " + value_count_text(details) + " but " + given_text(details))));
        case Problem::unnamed_response_file:
            return document_of(line_of(plain("the word "), quoted(details.word), plain(" names no response file")));
        case Problem::unreadable_response_file:
            return document_of(
                line_of(plain("cannot read the response file "), quoted(details.word), plain(": " + details.detail)));
    }
    return {};
}

std::optional<Line> tip_line(const ErrorDetails& details) {
    switch (details.tip) {
        case Tip::none:
            return std::nullopt;
        case Tip::similar_subcommand:
            return indented(plain("tip: a similar subcommand exists: "), quoted_name(details.suggestion));
        case Tip::similar_option:
            return indented(plain("tip: a similar argument exists: "), quoted_name("--" + details.suggestion));
        case Tip::similar_choice:
            return indented(plain("tip: a similar value exists: "), quoted_name(details.suggestion));
        case Tip::pass_after_escape:
            return indented(plain("tip: to pass "), quoted(details.word), plain(" as a value, use "),
                            quoted("-- " + details.word));
    }
    return std::nullopt;
}

Document failure_document(Document problem, Line usage, Document tips) {
    return failure_document(std::move(problem), std::move(usage), std::move(tips), help_flag.long_form());
}

Document failure_document(Document problem, Line usage, Document tips, std::string_view help_hint) {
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
    if (!help_hint.empty()) {
        message.emplace_back();
        message.push_back(line_of(plain("For more information, try "), quoted_name(help_hint), plain(".")));
    }
    message.emplace_back();  // the message ends with a line break
    return message;
}

}  // namespace cmdline
