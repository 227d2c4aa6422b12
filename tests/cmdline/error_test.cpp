// Failures as data: what the parser records about a fault, and the one
// rendering of that data into a message.

#include <gtest/gtest.h>

#include <string>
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
         {.problem = Problem::invalid_value,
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

// A failure found after the parse (a record read from matched values) is
// its sentence alone until the usage line at hand completes it.
TEST(Error, CompletionAddsTheUsageAndTheHint) {
    ParseError error = ParseError::missing_field("fix");
    EXPECT_EQ(error.kind, cmdline::ErrorKind::missing_required_argument);
    EXPECT_EQ(error.message, "the following required argument was not provided: fix");
    error.complete("Usage: vesk [COMMAND]");
    EXPECT_EQ(error.message,
              "error: the following required argument was not provided: fix\n\n"
              "Usage: vesk [COMMAND]\n\n"
              "For more information, try '--help'.\n");
    EXPECT_EQ(ParseError::unknown_record("nope").complete("Usage: x").message,
              "error: the subcommand 'nope' wasn't recognized\n\nUsage: x\n\nFor more information, try '--help'.\n");
    EXPECT_EQ(ParseError::unrecognized_subcommand("sned", "send").complete("Usage: x").message,
              "error: unrecognized subcommand 'sned'\n\n  tip: a similar subcommand exists: 'send'\n\n"
              "Usage: x\n\nFor more information, try '--help'.\n");
}

}  // namespace
