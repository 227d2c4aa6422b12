/*
 * Builds the messages of parse errors as styled documents. Each ParseError factory fills an
 * ErrorDetails with a problem, an optional tip and the words involved, and failure() renders only
 * the problem lines through problem_lines. A later call to complete() or detail::complete_made
 * wraps those lines into the whole message: the "error:" lead, the tip, the usage, and the "For
 * more information" hint. Both paths go through failure_of, which also backs the public
 * failure_document overloads. The plain-text message is taken from the finished document, so the
 * two always agree.
 */
#include "cmdline/error.hpp"

#include <cstddef>
#include <optional>
#include <string>

#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/failure.hpp"
#include "utf8/internal/utf8.hpp"

namespace cmdline {
namespace {

// A word as messages show it: between single quotes, shown(), as one
// literal piece.
void add_quoted(Document& out, std::string_view word) {
    // The reserve only sizes the usual case; escaping can make the text longer than the word.
    std::string text;
    text.reserve(word.size() + 2);
    text += '\'';
    vesk::utf8::append_escaped(text, word);
    text += '\'';
    // Quotes and word go in as one literal span, so the styling covers the quotes too.
    out.add(Role::literal, text);
}

// A name from the definition between single quotes.
void add_quoted_name(Document& out, std::string_view name) { out.add(Role::literal, "'", name, "'"); }

// The pieces of a problem's line: plain text as it is, a user's word
// quoted (add_quoted()), a name from the definition quoted.
struct Quoted {
    // A word the user typed, escaped when shown.
    std::string_view word;
};
struct Name {
    // A name from the definition, shown as it is without escaping.
    std::string_view name;
};

// Overloads picked by the type of each piece, so add_pieces can mix plain text, user words and
// names in one call.
void add_piece(Document& out, std::string_view text) { out.add(Role::plain, text); }
void add_piece(Document& out, Quoted quoted) { add_quoted(out, quoted.word); }
void add_piece(Document& out, Name name) { add_quoted_name(out, name.name); }

// The fold adds the pieces left to right, in the order they are written.
template <class... Pieces>
void add_pieces(Document& out, const Pieces&... pieces) {
    (add_piece(out, pieces), ...);
}

// Separator only between names; an empty list gives an empty string.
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
    // Examples: least 2 with no most gives "at least 2 values"; least 1 and most 3 gives "1 to 3
    // values"; least 1 and most 1 gives "1 value".
    const std::size_t least = details.least_values;
    std::string text;
    if (!details.most_values) {
        text = "at least " + std::to_string(least);
    } else if (*details.most_values != least) {
        text = std::to_string(least) + " to " + std::to_string(*details.most_values);
    } else {
        text = std::to_string(least);
    }
    // The plural follows the upper bound, or `least` when there is none, so "at least 1 value"
    // stays singular.
    const std::size_t last = details.most_values.value_or(least);
    return text + (last == 1 ? " value" : " values");
}

// "none was supplied", "1 was supplied", "2 were supplied".
std::string given_text(const ErrorDetails& details) {
    if (details.given_values == 0) return "none was supplied";
    return std::to_string(details.given_values) + (details.given_values == 1 ? " was supplied" : " were supplied");
}

// A line under the first line of a problem or a tip, indented by two.
void add_indented_line(Document& out) { out.add_line({.indent = 2, .hang = 2}); }

// "[LEAD: a, b]" on a line of its own under the first.
void add_name_list(Document& out, std::string_view lead, const std::vector<std::string>& names) {
    // The list starts a new indented line, so it sits under the problem's first line.
    add_indented_line(out);
    out.add(Role::plain, "[", lead, joined(names, ", "), "]");
}

// The problem told by `details`, its first line on the last line of `out`.
void add_problem(Document& out, const ErrorDetails& details) {
    // Each case writes onto the line already open in `out`. An answer has no problem text, so it
    // adds nothing.
    switch (details.problem) {
        case Problem::answer:
            return;
        case Problem::unrecognized_subcommand:
            add_pieces(out, "unrecognized subcommand ", Quoted{details.word});
            return;
        case Problem::unexpected_argument:
            add_pieces(out, "unexpected argument ", Quoted{details.word}, " found");
            return;
        case Problem::unexpected_value:
            add_pieces(out, "unexpected value ", Quoted{details.word}, " for ", Name{details.argument},
                       " found; no more were expected");
            return;
        case Problem::missing_value:
            add_pieces(out, "a value is required for ", Name{details.argument}, " but none was supplied");
            return;
        case Problem::too_few_values:
            add_pieces(out, "the argument ", Name{details.argument});
            out.add(Role::plain, " takes ", value_count_text(details), " but ", given_text(details));
            return;
        case Problem::repeated_argument:
            add_pieces(out, "the argument ", Name{details.argument}, " cannot be used multiple times");
            return;
        case Problem::conflicting_arguments:
            add_pieces(out, "the argument ", Name{details.argument}, " cannot be used with ",
                       Name{details.other_argument});
            return;
        case Problem::refused_value:
            add_pieces(out, "invalid value ", Quoted{details.word}, " for ", Name{details.argument});
            out.add(Role::plain, ": ", details.detail);
            return;
        case Problem::ambiguous_subcommand:
            add_pieces(out, "ambiguous subcommand ", Quoted{details.word});
            add_name_list(out, "matching subcommands: ", details.names);
            return;
        case Problem::not_a_choice:
            add_pieces(out, "invalid value ", Quoted{details.word}, " for ", Name{details.argument});
            add_name_list(out, "possible values: ", details.names);
            return;
        case Problem::invalid_encoding:
            add_pieces(out, "invalid UTF-8 in the value ", Quoted{details.word}, " for ", Name{details.argument});
            return;
        case Problem::missing_subcommand:
            add_pieces(out, Quoted{details.command}, " requires a subcommand but one was not provided");
            add_name_list(out, "subcommands: ", details.names);
            return;
        case Problem::missing_required:
            add_pieces(out, "the following required arguments were not provided:");
            // Each inner list holds interchangeable arguments, shown joined by "|" on a line of
            // their own.
            for (const std::vector<std::string>& either : details.missing) {
                add_indented_line(out);
                add_pieces(out, joined(either, "|"));
            }
            return;
        case Problem::refused_default:
            add_pieces(out, "the default ", Quoted{details.word}, " of ", Name{details.argument},
                       " is not a valid value");
            return;
        case Problem::missing_requirement:
            add_pieces(out, "the argument ", Name{details.argument}, " cannot be used without ",
                       Name{details.other_argument});
            return;
        case Problem::required_unless:
            add_pieces(out, "the argument ", Name{details.argument}, " is required unless ",
                       Name{details.other_argument}, " is used");
            return;
        case Problem::refused_environment:
            add_pieces(out, "invalid value ", Quoted{details.word}, " in the environment variable ",
                       Name{details.variable}, " for ", Name{details.argument});
            out.add(Role::plain, ": ", details.detail);
            return;
        case Problem::custom:
            add_pieces(out, details.detail);
            return;
        case Problem::config_file:
            add_pieces(out, "the configuration file ", Quoted{details.file});
            // A line of 0 stands for no known line, and the file's line number is left out.
            if (details.line != 0) {
                out.add(Role::plain, ", line ", std::to_string(details.line), ": ", details.detail);
            } else {
                out.add(Role::plain, ": ", details.detail);
            }
            return;
        case Problem::config_file_value_count:
            add_pieces(out, "the configuration file ", Quoted{details.file});
            if (details.line != 0) out.add(Role::plain, ", line ", std::to_string(details.line));
            add_pieces(out, ": the key ", Quoted{details.word}, " (", Name{details.argument}, ")");
            out.add(Role::plain, " takes ", value_count_text(details), " but ", given_text(details));
            return;
        case Problem::unnamed_response_file:
            add_pieces(out, "the word ", Quoted{details.word}, " names no response file");
            return;
        case Problem::unreadable_response_file:
            add_pieces(out, "cannot read the response file ", Quoted{details.word});
            out.add(Role::plain, ": ", details.detail);
            return;
    }
}

// The tip line of `details` as the next line of `out`, if it has one.
void add_tip(Document& out, const ErrorDetails& details) {
    // Returning before the indented line is added means a document with no tip gets no empty line.
    if (details.tip == Tip::none) return;
    add_indented_line(out);
    switch (details.tip) {
        // This case is listed so the switch covers every enumerator; the early return above
        // already handles it.
        case Tip::none:
            return;
        case Tip::similar_subcommand:
            add_pieces(out, "tip: a similar subcommand exists: ", Name{details.suggestion});
            return;
        case Tip::similar_option:
            add_pieces(out, "tip: a similar argument exists: ");
            // The suggestion is an option's long name without dashes, so "--" is added inside the
            // quotes here.
            out.add(Role::literal, "'--", details.suggestion, "'");
            return;
        case Tip::similar_choice:
            add_pieces(out, "tip: a similar value exists: ", Name{details.suggestion});
            return;
        case Tip::pass_after_escape:
            // Both words go through escaping. The second one shows the full "-- word" the user
            // would type.
            add_pieces(out, "tip: to pass ", Quoted{details.word}, " as a value, use ", Quoted{"-- " + details.word});
            return;
    }
}

// A complete failure message (see failure_document()), whose tips and
// usage lines `add_tips(out)` and `add_usage(out)` write: "error: " and
// the problem, the tips and an empty line if there are any, the usage, and
// the hint. `room` is about the bytes that the tips and the usage take.
template <class AddTips, class AddUsage>
Document failure_of(const Document& problem, AddTips add_tips, AddUsage add_usage, std::string_view help_hint,
                    std::size_t room) {
    constexpr std::string_view error_lead = "error:";
    Document message;
    // The capacity is estimated from the problem's size and from `room`, which callers compute
    // from the tips and the usage.
    message.reserve(problem.size() + 10, 4 * problem.size() + 32, problem.text_size() + room + 64);
    // An empty problem (an answer) gives a default first line.
    const Line first = problem.empty() ? Line{} : problem.front();
    // The hang is 7, the width of "error:" plus its space, so that wrapped text of the first line
    // lines up under the problem.
    message.add_line({.indent = first.indent, .hang = error_lead.size() + 1, .column = first.column});
    message.add(Role::error_label, error_lead);
    message.add(Role::plain, " ");
    // The first problem line's content is moved onto the line opened with the lead. The remaining
    // problem lines are appended whole after it.
    message.add(first.spans);
    for (const Span span : first.text) message.add_text(span.role, span.text);
    for (std::size_t at = 1; at < problem.size(); ++at) message.append(problem[at]);
    // Closes the problem's last line before tips and usage start.
    message.add_line();
    const std::size_t before_tips = message.size();
    add_tips(message);
    // The blank separator line is added only when add_tips actually wrote something, which the
    // size comparison detects.
    if (message.size() != before_tips) message.add_line();
    add_usage(message);
    if (!help_hint.empty()) {
        // One break ends the usage line and a second leaves an empty line before the hint.
        message.add_line();
        message.add_line();
        message.add(Role::plain, "For more information, try ");
        message.add(Role::literal, "'", help_hint, "'");
        message.add(Role::plain, ".");
    }
    message.add_line();  // the message ends with a line break
    return message;
}

// The whole message of `error`, from its problem as told.
template <class AddUsage>
void make_whole(ParseError& error, const Document& problem, AddUsage add_usage, std::string_view help_hint,
                std::size_t room) {
    // The room grows by the word and the suggestion, which the tip line may quote.
    error.document = failure_of(
        problem, [&error](Document& out) { add_tip(out, error.details); }, add_usage, help_hint,
        room + error.details.word.size() + error.details.suggestion.size());
    error.message = plain_text(error.document);
}

// Only the problem lines are made here. The error stays incomplete until one of the complete calls
// adds the usage and the hint.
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

// Fixed hyphenated names per kind. A value outside the enumerators falls through to "unknown".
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

// Answers carry their text as given, with no problem details to render.
ParseError ParseError::answer(ErrorKind kind, std::string text) { return ParseError(kind, std::move(text)); }

ParseError ParseError::answer(ErrorKind kind, Document text) { return ParseError(kind, std::move(text)); }

// The tip and suggestion are set only when a similar subcommand is given; otherwise the suggestion
// is empty.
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

// Reported as an unexpected argument, with a tip to pass the word after "--".
ParseError ParseError::unexpected_option_like_value(std::string_view word) {
    return failure(ErrorKind::unexpected_argument,
                   {.problem = Problem::unexpected_argument, .word = std::string(word), .tip = Tip::pass_after_escape});
}

// Here the word is the value and the argument is the flag that refused it.
ParseError ParseError::unexpected_value(std::string_view flag, std::string_view value) {
    return failure(ErrorKind::unexpected_argument,
                   {.problem = Problem::unexpected_value, .word = std::string(value), .argument = std::string(flag)});
}

ParseError ParseError::missing_value(std::string_view argument) {
    return failure(ErrorKind::invalid_value, {.problem = Problem::missing_value, .argument = std::string(argument)});
}

// A `most` of nullopt means no upper bound, which value_count_text renders as "at least".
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

// The kind comes from the caller, unlike most factories, which fix their own.
ParseError ParseError::invalid_environment_value(ErrorKind kind, std::string_view word, std::string_view argument,
                                                 std::string_view variable, std::string_view detail) {
    return failure(kind, {.problem = Problem::refused_environment,
                          .word = std::string(word),
                          .argument = std::string(argument),
                          .detail = std::string(detail),
                          .variable = std::string(variable)});
}

// A `line` of 0 leaves the line number out of the message.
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
    // The word is the bare "@" that named no file.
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

// The hint defaults to the long form of the built-in help flag.
ParseError& ParseError::complete(const Document& usage) { return complete(usage, help_flag.long_form()); }

ParseError& ParseError::complete(const Document& usage, std::string_view help_hint) {
    // The problem is rebuilt from the details, so any earlier document is replaced. The usage's
    // size is the room estimate.
    make_whole(
        *this, problem_lines(details), [&usage](Document& out) { out.append(usage); }, help_hint, usage.text_size());
    return *this;
}

// Unlike complete(), the problem here is the document the error already holds, used as it is and
// not rebuilt from details. `path` must not be empty, since its last command's arguments size the
// estimate.
void detail::complete_made(ParseError& error, std::span<const Command* const> path, std::string_view program,
                           std::string_view help_hint) {
    // The document is replaced only once the whole is made from it.
    const Document problem = std::move(error.document);
    make_whole(
        error, problem, [&](Document& out) { add_usage_line(out, path, program); }, help_hint,
        program.size() + 24 * path.size() + 16 * path.back()->arguments.size());
}

// An answer yields an empty document, which failure_of then starts with a default first line.
Document problem_lines(const ErrorDetails& details) {
    Document lines;
    if (details.problem == Problem::answer) return lines;
    // Room for the usual problem, a line of a few pieces, at once.
    lines.reserve(2 + details.missing.size(), 8 + 2 * details.missing.size(),
                  64 + details.word.size() + details.argument.size() + details.other_argument.size() +
                      details.detail.size() + details.file.size());
    // add_problem writes onto the last line, so one must be open before it runs.
    lines.add_line();
    add_problem(lines, details);
    return lines;
}

// With Tip::none, add_tip returns before opening a line, so the result is an empty document.
Document tip_line(const ErrorDetails& details) {
    Document line;
    add_tip(line, details);
    return line;
}

Document failure_document(const Document& problem, const Document& usage, const Document& tips) {
    return failure_document(problem, usage, tips, help_flag.long_form());
}

Document failure_document(const Document& problem, const Document& usage, const Document& tips,
                          std::string_view help_hint) {
    // Unlike make_whole, the tips are given ready-made and are appended as they are.
    return failure_of(
        problem, [&tips](Document& out) { out.append(tips); }, [&usage](Document& out) { out.append(usage); },
        help_hint, tips.text_size() + usage.text_size());
}

}  // namespace cmdline
