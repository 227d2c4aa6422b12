/*
 * Turns one table row into one comparable string. parse_words puts the program name in front of
 * the words and wraps the map as the environment lookup. outcome keeps either the description of
 * the values or the failure message's first line. check_rows first asserts that the definition
 * passes check_definition, then compares each row under a trace of its bracketed words.
 */
#include "parse_rows.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "cmdline/parser.hpp"
#include "fixture_grammar.hpp"

namespace rows {

cmdline::Result<cmdline::MatchedValues> parse_words(const cmdline::Command& command,
                                                    std::vector<std::string_view> words,
                                                    const Environment& environment) {
    // "tool" stands in front as the program name, so a row lists only the words a user types after
    // it.
    words.insert(words.begin(), "tool");
    // The lambda captures the map by reference and returns views into its strings, so the map must
    // outlive the parse result; a name absent from the map reads as unset.
    const cmdline::EnvironmentLookup lookup = [&environment](std::string_view name) -> std::optional<std::string_view> {
        const auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return std::string_view(found->second);
    };
    return cmdline::parse(command, words, lookup);
}

std::string described(cmdline::MatchedValues& values, const cmdline::Command& command) {
    return fixture::describe(values, command.name);
}

std::string outcome(const cmdline::Command& command, std::vector<std::string_view> words,
                    const Environment& environment, Describe describe_values) {
    auto result = parse_words(command, std::move(words), environment);
    if (result) return describe_values(*result, command);
    const std::string& message = result.error().message;
    // find gives npos when the message has no newline, and substr then keeps the whole message.
    return message.substr(0, message.find('\n'));
}

void check_rows(const cmdline::Command& command, const std::vector<Row>& rows, const Environment& environment,
                Describe describe_values) {
    // check_definition yields nullopt for a sound definition; ASSERT stops the test before any row
    // runs against an unsound one.
    ASSERT_EQ(cmdline::check_definition(command), std::nullopt);
    for (const Row& row : rows) {
        std::string line;
        for (const std::string_view word : row.words) line += "[" + std::string(word) + "]";
        SCOPED_TRACE(line);
        EXPECT_EQ(outcome(command, row.words, environment, describe_values), row.expected);
    }
}

}  // namespace rows
