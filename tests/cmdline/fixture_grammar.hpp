#pragma once
// A small grammar of the tests' own that uses every feature of the parser.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/error.hpp"
#include "cmdline/matched_values.hpp"

namespace fixture {

cmdline::Command tool();

// Parses the words after the program name "tool"; the words must outlive the result.
cmdline::Result<cmdline::MatchedValues> parse(std::vector<std::string_view> words);

// Environment variables by name, for a parse that reads them.
using Environment = std::map<std::string, std::string, std::less<>>;

// Parses the words after the program name "tool" with `command`, reading
// the environment from `environment`; the words and the environment's
// strings must outlive the result.
cmdline::Result<cmdline::MatchedValues> parse_words(const cmdline::Command& command,
                                                    std::vector<std::string_view> words,
                                                    const Environment& environment = {});

// The matched values as one line, such as "greet(name=Ann greeting=hello* loud=false)":
// levels nested in parentheses, '*' after a value that came from a default.
std::string describe(const cmdline::MatchedValues& values, std::string_view name = "tool");

// A one-line description of the values that a parse with `command` gave.
using Describe = std::string (*)(cmdline::MatchedValues& values, const cmdline::Command& command);

// describe() under the command's name.
std::string described(cmdline::MatchedValues& values, const cmdline::Command& command);

// The outcome of parse_words(): the values as `describe_values` tells them,
// or the failure's first line.
std::string outcome(const cmdline::Command& command, std::vector<std::string_view> words,
                    const Environment& environment = {}, Describe describe_values = described);

// A command line and the outcome it must have.
struct Row {
    std::vector<std::string_view> words;
    std::string expected;
};

// Checks that `command` is sound and that each row has its outcome.
void check_rows(const cmdline::Command& command, const std::vector<Row>& rows, const Environment& environment = {},
                Describe describe_values = described);

}  // namespace fixture
