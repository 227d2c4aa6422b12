// Failures as data: what the parser records about a fault, and the one
// rendering of that data into a message.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/error.hpp"
#include "fixture_grammar.hpp"

namespace {

using cmdline::ErrorDetails;
using cmdline::ParseError;
using cmdline::Problem;
using cmdline::Tip;

// The word, the argument and the suggestion are kept as given and as named,
// not as the message quotes them.
TEST(Error, ParseFailuresCarryTheirData) {
    struct Row {
        std::vector<std::string_view> words;
        ErrorDetails details;
    };
    const std::vector<Row> rows = {
        {{"gree"},
         {.problem = Problem::unrecognized_subcommand,
          .word = "gree",
          .tip = Tip::similar_subcommand,
          .suggestion = "greet"}},
        {{"greet", "Ann", "--lout"},
         {.problem = Problem::unexpected_argument, .word = "--lout", .tip = Tip::similar_option, .suggestion = "loud"}},
        {{"count", "1", "-0"}, {.problem = Problem::unexpected_argument, .word = "-0", .tip = Tip::pass_after_escape}},
        {{"greet", "A\xff"}, {.problem = Problem::invalid_encoding, .word = "A\xff", .argument = "<NAME>"}},
        {{"count", "x"},
         {.problem = Problem::refused_value,
          .word = "x",
          .argument = "<NUMBER>",
          .detail = "invalid digit found in string"}},
        {{"pick", "--red", "--blue"},
         {.problem = Problem::conflicting_arguments, .argument = "--red", .other_argument = "--blue"}},
        {{"pick"}, {.problem = Problem::missing_required, .missing = {{"--red", "--blue"}}}},
    };
    for (const Row& row : rows) {
        auto result = fixture::parse(row.words);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().details, row.details) << result.error().message;
    }
}

// A usage line as given.
cmdline::Document usage(std::string_view text) {
    cmdline::Document line;
    line.add(cmdline::Role::plain, text);
    return line;
}

// A failure that the program finds after the parse is its sentence alone
// until the usage line at hand completes it, as the parser's failures are.
TEST(Error, CompletionAddsTheUsageAndTheHint) {
    ParseError error = ParseError::custom(cmdline::ErrorKind::argument_conflict, "the two dates overlap");
    EXPECT_EQ(error.kind, cmdline::ErrorKind::argument_conflict);
    EXPECT_EQ(error.message, "the two dates overlap");
    EXPECT_FALSE(error.is_request());
    error.complete(usage("Usage: vesk [COMMAND]"));
    EXPECT_EQ(error.message,
              "error: the two dates overlap\n\n"
              "Usage: vesk [COMMAND]\n\n"
              "For more information, try '--help'.\n");
    EXPECT_EQ(ParseError::unrecognized_subcommand("sned", "send").complete(usage("Usage: x")).message,
              "error: unrecognized subcommand 'sned'\n\n  tip: a similar subcommand exists: 'send'\n\n"
              "Usage: x\n\nFor more information, try '--help'.\n");
}

// A word given by the user reaches every message with its control
// characters escaped, so that it cannot clear the screen or forge lines of
// the message; the rest of the message is as it is with a tame word.
TEST(Error, EveryMessageEscapesControlCharactersOfTheWord) {
    // ESC, newline, tab, NUL, DEL, C1 NEL (U+0085), C1 CSI (U+009B), an ill-formed byte, and é (ordinary).
    const std::string hostile("a\x1b[2J\nb\t\0\x7f\xc2\x85\xc2\x9b\xff\xc3\xa9z", 18);
    const std::string shown = "a\\u{1b}[2J\\nb\\t\\0\\u{7f}\\u{85}\\u{9b}\\xFF\xc3\xa9z";
    EXPECT_EQ(cmdline::shown(hostile), shown);
    using Make = std::function<ParseError(std::string_view)>;
    const std::vector<std::pair<std::string_view, Make>> constructors = {
        {"unrecognized_subcommand", [](std::string_view w) { return ParseError::unrecognized_subcommand(w, "send"); }},
        {"unexpected_argument", [](std::string_view w) { return ParseError::unexpected_argument(w, "loud"); }},
        {"unexpected_option_like_value",
         [](std::string_view w) { return ParseError::unexpected_option_like_value(w); }},
        {"unexpected_value", [](std::string_view w) { return ParseError::unexpected_value("--all", w); }},
        {"refused_value", [](std::string_view w) { return ParseError::refused_value(w, "<N>", "bad digit"); }},
        {"invalid_encoding", [](std::string_view w) { return ParseError::invalid_encoding(w, "<N>"); }},
        {"missing_subcommand",
         [](std::string_view w) {
             return ParseError::missing_subcommand(w, {"a", "help"});
         }},
        {"refused_default", [](std::string_view w) { return ParseError::refused_default(w, "<N>"); }},
    };
    constexpr std::string_view tame = "WORD";
    for (const auto& [name, make] : constructors) {
        SCOPED_TRACE(name);
        std::string expected = make(tame).complete(usage("Usage: x")).message;
        for (std::size_t at = expected.find(tame); at != std::string::npos; at = expected.find(tame, at)) {
            expected.replace(at, tame.size(), shown);
            at += shown.size();
        }
        const ParseError error = make(hostile).complete(usage("Usage: x"));
        EXPECT_EQ(error.message, expected);
        EXPECT_EQ(error.details.word.empty() ? error.details.command : error.details.word, hostile);
    }
}

}  // namespace
